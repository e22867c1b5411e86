/*
 * Translates between part ids, their names and their output slots. The regular names are built at
 * compile time into a table indexed by id, and a short list of aliases is consulted first when a
 * name is read.
 */
#include "parts/part_result.h"

#include <algorithm>
#include <cstring>

#include "frame/name_table.h"

namespace qev::face {
namespace {

constexpr uint32_t kEndOfPartIds = 63;

// Part n is "Parts" and n - 1 in two digits.
constexpr auto kNumberedNames = [] {
  // The digits lag the id by one, so id 20 is "Parts19". Seven characters are set, and the eighth
  // stays zero to end the string.
  std::array<std::array<char, sizeof("Parts00")>, kEndOfPartIds - 1> names = {};
  for (size_t number = 0; number < names.size(); ++number) {
    const auto digit = [](size_t value) { return static_cast<char>('0' + value); };
    names[number] = {'P', 'a', 'r', 't', 's', digit(number / 10), digit(number % 10)};
  }
  return names;
}();

constexpr auto kPartNames = [] {
  std::array<const char*, kEndOfPartIds + 1> names = {"Undef"};
  // Ids 0 and 63 frame the numbered ones and have names of their own.
  for (uint32_t id = 1; id < kEndOfPartIds; ++id) {
    names[id] = kNumberedNames[id - 1].data();
  }
  names[kEndOfPartIds] = "EndOfTypeID";
  return names;
}();
constexpr NameTable kPartTable = {.names = kPartNames, .unknownValue = kEndOfPartIds};

struct PartAlias {
  const char* name;
  uint32_t partId;
};

constexpr PartAlias kPartAliases[] = {
    {"RightEyeCenter", kRightEyeCentreId},
    {"LeftEyeCenter", kLeftEyeCentreId},
    {"NoseCenter", kNoseCentreId},
    {"MouthCenter", kMouthCentreId},
    {"RightEyeInnerCorner", 20},
    {"RightEyeOuterCorner", 16},
    {"LeftEyeInnerCorner", 28},
    {"LeftEyeOuterCorner", 32},
    {"RightLipCorner", 46},
    {"LeftLipCorner", 50},
};

}  // namespace

std::optional<size_t> slotOf(std::span<const uint32_t> ids, uint32_t partId) {
  const auto found = std::ranges::find(ids, partId);
  return found != ids.end() ? std::optional<size_t>(found - ids.begin()) : std::nullopt;
}

uint32_t convertPartName(const char* name) {
  for (const PartAlias& alias : kPartAliases) {
    if (std::strcmp(alias.name, name) == 0) {
      return alias.partId;
    }
  }
  return kPartTable.valueOf(name);
}

const char* convertPartName(uint32_t partId) { return kPartTable.nameOf(partId); }

}  // namespace qev::face

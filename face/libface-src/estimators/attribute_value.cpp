#include "estimators/attribute_value.h"

#include <algorithm>
#include <array>

#include "frame/name_table.h"
#include "qev/face/attributes.h"

namespace qev::face {
namespace {

struct AttributeKind {
  const char* name;
  uint32_t publicId = kAttributeOther;
};

constexpr uint32_t kFirstId = 1;
constexpr AttributeKind kKinds[] = {
    {"Smile"},
    {"Gender", kAttributeGender},
    {"Adult", kAttributeAdult},
    {"Baby", kAttributeBaby},
    {"Elder", kAttributeElder},
    {"Group1"},
    {"Group2"},
    {"Group3"},
    {"EyeClose"},
    {"Glasses", kAttributeGlasses},
    {"EyesToMe"},
    {"UniformLight"},
    {"Angry"},
    {"Sad"},
    {"Blur"},
    {"Hat"},
    {"RSmile", kAttributeSmile},
    {"RAge"},
    {"REyeOpenR", kAttributeRightEyeOpen},
    {"REyeOpenL", kAttributeLeftEyeOpen},
    {"RGazeYawBEye", kAttributeGazeYaw},
    {"RGazePitchBEye", kAttributeGazePitch},
};

constexpr auto kNames = [] {
  std::array<const char*, std::size(kKinds)> names = {};
  std::ranges::transform(kKinds, names.begin(), &AttributeKind::name);
  return names;
}();
constexpr NameTable kNameTable = {kNames, kFirstId, "(Undef)"};

}  // namespace

uint32_t publicAttributeId(uint32_t id) {
  const uint32_t index = id - kFirstId;
  return index < std::size(kKinds) ? kKinds[index].publicId : kAttributeOther;
}

uint32_t internalAttributeId(uint32_t publicId) {
  if (publicId < kAttributeSmile || publicId > kAttributeGlasses) {
    return 0;
  }
  return kFirstId + (std::ranges::find(kKinds, publicId, &AttributeKind::publicId) - kKinds);
}

uint32_t convertAttributeName(const char* name) { return kNameTable.valueOf(name); }

const char* convertAttributeName(uint32_t id) { return kNameTable.nameOf(id); }

}  // namespace qev::face

// The layout of attributes, which all consoles have to agree on, and the table's own rules.
#include "services/matching/attribute_table.h"

#include <cstdlib>
#include <map>
#include <random>

#include "services/matching/attribute_packing.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using Area = MatchingAttributeTable::Area;
using Definition = MatchingAttributeDefinition;
using Definitions = std::vector<Definition>;
using Layout = std::map<std::string, std::tuple<int, size_t, size_t>>;  // id, offset and size
using enum AttributeVisibility;

// An integer for size 0.
void define(Definitions& definitions, AttributeVisibility visibility, uint32_t size) {
  Definition made{
      .type = size == 0 ? AttributeType::kInteger : AttributeType::kBinary,
      .scope = visibility == kUnspecified ? AttributeScope::kMember : AttributeScope::kRoom,
      .visibility = visibility,
      .size = size};
  // The name is the position in the list, so the third definition is "2" and no two in a list
  // share one. copy() writes no terminator; the zeroed rest of the array ends the name.
  std::to_string(definitions.size()).copy(made.name, 8);
  definitions.push_back(made);
}

// A packer of its own: it walks down through all sizes, and takes the attributes of each in their
// order. None when something does not fit.
std::optional<Layout> modelLayout(const Definitions& definitions) {
  // Blocks 85 and 87 begin with 64 bytes taken. 86 and 88 start at zero, because the map's
  // operator[] creates them on first use.
  std::map<int, size_t> used = {{85, 64}, {87, 64}};
  Layout layout;
  for (size_t size = 256; size > 0; --size) {
    for (const Definition& definition : definitions) {
      if (size == (definition.size == 0 ? 8 : definition.size)) {
        int id = definition.visibility == kExternal ? 85 : 87;
        // The block is picked per attribute: of external sizes 150, 100 and 100, the first ends at
        // 64 + 150 = 214, so both others go to 86. A smaller one that comes later may still fit
        // into 85.
        id += used[id] + size > 256 ? 1 : 0;
        layout[definition.name] = {id, used[id], size};
        used[id] += size;
      }
    }
  }
  // Only the second block of a pair can run over, since the first is checked before each
  // placement.
  return used[86] <= 256 && used[88] <= 256 ? std::optional(layout) : std::nullopt;
}

class AttributeTableTest : public ToolkitTest {
 protected:
  void TearDown() override {
    table_.clear();
    ToolkitTest::TearDown();
  }

  // Sets each attribute to all ones in turn, and looks where those land.
  Layout observedLayout(const Definitions& definitions) {
    EXPECT_EQ(table_.build(definitions), kOk);
    Layout layout;
    for (const Definition& definition : definitions) {
      MatchingAttribute attribute{definition};
      std::ranges::fill(attribute.value, 1);
      // Without this, the ones of the previous attribute would be counted again.
      table_.removeMember(Area::kWorking, kNoMember);
      table_.applyAttributes({&attribute, 1}, Area::kWorking, 7);
      for (int id = 76; id <= 89; ++id) {
        RoomBlock value{};
        table_.getValue(id, value, Area::kWorking, 7);
        // The number of ones is the size, which shows that an integer takes 4 bytes in a search
        // block but 8 in block 89.
        if (const size_t size = std::ranges::count(value, 1)) {
          const size_t offset = std::ranges::find(value, 1) - value.begin();
          // Fails if the same attribute turns up in a second block.
          EXPECT_TRUE(layout.try_emplace(definition.name, id, offset, size).second);
        }
      }
    }
    return layout;
  }

  MatchingAttributeTable& table_ = MatchingAttributeTable::getInstance();
};

TEST_F(AttributeTableTest, EachKindHasItsPlace) {
  const std::pair<AttributeVisibility, uint32_t> kinds[] = {
      {kExternal, 100}, {kExternal, 150}, {kExternal, 100}, {kInternal, 193},  {kInternal, 192},
      {kSearch, 0},     {kSearch, 5},     {kSearch, 0},     {kUnspecified, 0}, {kUnspecified, 20}};
  Definitions definitions;
  for (const auto& [visibility, size] : kinds) {
    define(definitions, visibility, size);
  }
  // 192 just fits behind the 64 bytes taken in 87, while 193 is one too many and goes to 88.
  const Layout expected = {{"0", {86, 0, 100}}, {"1", {85, 64, 150}}, {"2", {86, 100, 100}},
                           {"3", {88, 0, 193}}, {"4", {87, 64, 192}}, {"5", {76, 0, 4}},
                           {"6", {84, 0, 5}},   {"7", {77, 0, 4}},    {"8", {89, 0, 8}},
                           {"9", {89, 8, 20}}};
  EXPECT_EQ(observedLayout(definitions), expected);

  OwnedArray<MatchingAttribute> records;
  ASSERT_EQ(table_.collectAttributes({}, records), kOk);
  std::string order;
  for (const MatchingAttribute& record : records) {
    order +=
        record.name + std::string(":") + std::to_string(static_cast<int>(record.visibility)) + " ";
  }
  // The order is that of packing, not of block numbers: 3 in block 88 comes before 4 in block 87,
  // being larger. The member attributes 8 and 9 are not listed.
  EXPECT_EQ(order, "5:3 6:3 7:3 1:2 0:2 2:2 3:1 4:1 ");
}

TEST_F(AttributeTableTest, WhatIsAcceptedPacksLikeTheModel) {
  std::vector<Definitions> configurations(1);
  // Fills both external blocks to the last byte: 192 behind the 64 taken in 85, and 256 in 86.
  for (int count = 0; count < 448; ++count) {
    define(configurations[0], kExternal, 1);
  }
  std::mt19937 random(7);
  while (configurations.size() < 200) {
    Definitions& definitions = configurations.emplace_back();
    // Sizes run from 0, an integer, to at most 256. The larger the limit, the fewer the
    // attributes, at most 7 for a limit of 257, so that a fair share can fit.
    const uint32_t sizeLimit = 1 + random() % 257;
    for (uint32_t count = 1 + random() % std::min(40U, 1800 / sizeLimit); count > 0; --count) {
      define(definitions, random() % 2 == 0 ? kExternal : kInternal, random() % sizeLimit);
    }
  }

  size_t numAccepted = 0;
  for (const Definitions& definitions : configurations) {
    const std::optional<Layout> expected = modelLayout(definitions);
    ASSERT_EQ(checkDefinitions(definitions) == kOk, expected.has_value());
    if (expected) {
      ASSERT_EQ(observedLayout(definitions), *expected);
      ++numAccepted;
    }
  }
  // Keeps the random part meaningful: both accepted and refused configurations have to be well
  // represented among the 200.
  EXPECT_THAT(numAccepted, ::testing::AllOf(::testing::Gt(50), ::testing::Lt(190)));
}

TEST_F(AttributeTableTest, SixtyFourMembersHaveARow) {
  Definitions definitions;
  define(definitions, kUnspecified, 1);
  ASSERT_EQ(table_.build(definitions), kOk);
  const auto store = [&](uint8_t memberId) {
    // Each member stores its own ID, so a mixed-up row would show as a wrong number.
    table_.setValue(89, {&memberId, 1}, Area::kRoom, memberId);
  };
  const auto stored = [&](uint16_t memberId) {
    uint8_t value = 0;
    table_.getValue(89, {&value, 1}, Area::kRoom, memberId);
    return value;
  };
  for (uint8_t memberId = 0; memberId <= 65; ++memberId) {
    store(memberId);
  }
  // Member 65 came last and found no row, so it reads as 0.
  EXPECT_THAT((std::vector{stored(1), stored(64), stored(65)}), ::testing::ElementsAre(1, 64, 0));
  // Removing a member frees its row for the next newcomer, here 65, and its old value is gone.
  table_.removeMember(Area::kRoom, 1);
  store(65);
  EXPECT_THAT((std::vector{stored(1), stored(64), stored(65)}), ::testing::ElementsAre(0, 64, 65));
}

TEST_F(AttributeTableTest, ARecordMustAgreeWithItsDefinition) {
  Definitions definitions;
  define(definitions, kSearch, 0);
  define(definitions, kUnspecified, 4);
  ASSERT_EQ(table_.build(definitions), kOk);
  // Each case has the expected code, the expected block ID and the record's description. Fields
  // left empty are not compared, so a bare "1" passes, and block ID 0 asks for no particular
  // block. An integer may state its size as 8 although its definition says 0, but not as 4.
  const std::vector<std::tuple<uint32_t, uint16_t, Definition>> cases = {
      {0, 84, {"0", AttributeType::kInteger, AttributeScope::kRoom, kSearch, 8}},
      {0, 0, {"1"}},
      {0x80552f1e, 0, {"2"}},
      {0x80552f15, 85, {"0"}},
      {0x80552f03, 0, {"0", {}, {}, kExternal}},
      {0x80552f17, 89, {"1", {}, {}, kInternal}},
      {0x80552f01, 0, {"1", {}, AttributeScope::kRoom}},
      {0x80552f02, 0, {"0", AttributeType::kBinary}},
      {0x80552f45, 0, {"0", {}, {}, {}, 4}},
  };
  for (const auto& [code, expectedId, description] : cases) {
    const MatchingAttribute attribute{description};
    EXPECT_EQ(static_cast<uint32_t>(table_.validateAttributes({&attribute, 1}, expectedId)), code);
  }
}

// The handler is registered before the table's first use, so it runs after any destructor of that.
[[noreturn]] void buildTableAndExit() {
  // The number of definitions becomes the exit status. _Exit ends the process right there, so the
  // status given to std::exit is replaced.
  std::atexit([] { std::_Exit(MatchingAttributeTable::getInstance().countAttributes({})); });
  Definitions definitions;
  define(definitions, kSearch, 0);
  define(definitions, kInternal, 0);
  MatchingAttributeTable::getInstance().build(definitions);
  std::exit(EXIT_FAILURE);  // NOLINT(concurrency-mt-unsafe): the exit handler is under test.
}

using AttributeTableDeathTest = ToolkitTest;

// Uses the plain fixture, because AttributeTableTest already fetches the table when it is
// constructed, which is before the handler is registered.
TEST_F(AttributeTableDeathTest, AnExitHandlerStillFindsTheDefinitions) {
  // The child then starts the program anew. A mere fork would inherit a table that earlier tests
  // had used, and the order of registration would no longer hold.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(buildTableAndExit(), ::testing::ExitedWithCode(2), "");
}

}  // namespace
}  // namespace qev::toolkit::zul::test

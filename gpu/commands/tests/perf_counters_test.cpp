// The performance-counter writers: literal packets, then every member against the blocks'
// registers.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <functional>
#include <map>

#include "qev/gpu/draw_command_buffer.h"
#include "qev/gpu/grbm_gfx_index.h"
#include "qev/host/gpu.h"
#include "writer_table.h"

namespace qev::gpu::test {
namespace {

using Role = DrawCommandBuffer;
using Words = std::vector<uint32_t>;

// In a packet header, bits 16 to 29 hold the packet's length in dwords less 2. A kNop is thus 2
// dwords long, a kSet 3 (header, register less 0xC000, value) and a kDma 7.
constexpr uint32_t kNop = 0xC0001000;
constexpr uint32_t kSet = 0xC0017900;
constexpr uint32_t kDma = 0xC0055000;
// The three top bits address all engines, arrays and instances. Members that narrow the index have
// to put this value back, or later register writes would reach only a part of the chip.
constexpr uint32_t kBroadcast = 0xE0000000;
constexpr uint32_t kSelect = 0xFEDCBA98;
// kSelect with bits 12 to 19 and 24 to 27 cleared. Compute units outside a mask get this value,
// and kOnes becomes 0xF0F00FFF in the same way.
constexpr uint32_t kDisabledSelect = 0xF0D00A98;
constexpr uint64_t kDst = 0x1122334455667788;

TEST(PerfCounters, IndexSettersKeepTheOtherFields) {
  GrbmGfxIndex index;
  index.setSeIndex(1);
  index.setInstanceIndex(3);
  // An index setter fills its own byte and leaves the broadcast bits alone. A broadcast setter
  // sets its bit and clears the byte, so the 0xFF is gone in the next value.
  index.setShIndex(0xFF);
  EXPECT_EQ(index.value, 0x0001FF03);
  index.setShBroadcast();
  EXPECT_EQ(index.value, 0x20010003);
  index.setSeBroadcast();
  EXPECT_EQ(index.value, 0xA0000003);
  index.setInstanceBroadcast();
  EXPECT_EQ(index.value, 0xE0000000);
}

// The payload stands between two markers. The index is set before it and returned to broadcast
// after it, which makes 13 dwords for one register. EVERYWHERE broadcasts already, needs no return
// and takes 10.
#define TARGETED(index, ...) \
  kNop, 0x68750007, kSet, 0x200, index, __VA_ARGS__, kSet, 0x200, kBroadcast, kNop, 0x68750008
#define EVERYWHERE(...) kNop, 0x68750007, kSet, 0x200, kBroadcast, __VA_ARGS__, kNop, 0x68750008

// The members for one engine or all take only kOnes as all, and otherwise keep the low 8 bits:
// 0x107 addresses engine 7 without a range check. The members for one engine do check, and for
// them kOnes is out of range. They then leave a NOP as long as the real packets, of which only the
// first two dwords are written.
TEST(PerfCounters, ControlRegisters) {
  checkWriters<Role>({
      WRITER(setPerfmonControl(kSelect), kSet, 0x1808, kSelect),
      WRITER(setSpiPerfCounterBinsForSe(1, kSelect), TARGETED(0x60010000, kSet, 0x198A, kSelect)),
      WRITER(setSpiPerfCounterBinsForSeOrAll(0x107, 5), TARGETED(0x60070000, kSet, 0x198A, 5)),
      WRITER(setSpiPerfCounterBinsForSeOrAll(kOnes, 5), EVERYWHERE(kSet, 0x198A, 5)),
      WRITER(setCbPerfCounterFilterForSeInstance(1, 3, 5), TARGETED(0x20010003, kSet, 0x1C00, 5)),
      WRITER(setCbPerfCounterFilterForSeOrAll(0, 5), TARGETED(0x60000000, kSet, 0x1C00, 5)),
      WRITER(setCbPerfCounterFilterForSeOrAll(kOnes, 5), EVERYWHERE(kSet, 0x1C00, 5)),
      WRITER(setSqPerfCounterControlForSe(1, 5), TARGETED(0x60010000, kSet, 0x19E0, 5)),
      WRITER(setSqPerfCounterControlForSeOrAll(kOnes, 5), EVERYWHERE(kSet, 0x19E0, 5)),
      WRITER(setSpiPerfCounterBinsForSe(byMode(2, 4), 5), 0xC00B1000, 0, kPoison).ofLength(13),
      WRITER(setSqPerfCounterControlForSe(kOnes, 5), 0xC00B1000, 0, kPoison).ofLength(13),
      WRITER(setCbPerfCounterFilterForSeInstance(0, 4, 5), 0xC00B1000, 0, kPoison).ofLength(13),
  });
}

// Nine units count, so the second mask means all but unit 8; its bits from 9 up have no effect.
constexpr uint16_t kOneAndAllButOne[] = {0x001, 0xFEFF};
constexpr uint16_t kTwoUnits[] = {0x003};

// Pins a few sequences word by word, so that the table-driven test below does not rest on its own
// model alone. The NOP lengths are those of the real packets: two units written alone give 13 + 2
// x 6 = 25 dwords, and a missing mask array counts no units, which leaves 10 + 2 x 3 = 16. A start
// or count of kOnes must be refused although first + count wraps to 1 in 32 bits.
TEST(PerfCounters, LiteralPackets) {
  checkWriters<Role>({
      WRITER(selectCpgPerfCounter(1, kSelect), kNop, 0x68750007, kSet, 0x1800, 0x18, kNop,
             0x68750008),
      WRITER(copyCpgPerfCounters(0, 2, kDst), kNop, 0x68750009,                 //
             kDma, 0x04004000, 0x34008, 0, 0x55667788, 0x11223344, 0x04000008,  //
             kDma, 0x84004000, 0x34000, 0, 0x55667790, 0x11223344, 0x04000008,  //
             kNop, 0x6875000A),
      WRITER(copySpiPerfCounterForSe(1, 1, kDst), kNop, 0x68750009, kSet, 0x200, 0x60010000,  //
             kDma, 0x04004000, 0x3460C, 0, 0x55667788, 0x11223344, 0x14000004,                //
             kDma, 0x84004000, 0x34608, 0, 0x5566778C, 0x11223344, 0x14000004,                //
             kSet, 0x200, kBroadcast, kNop, 0x6875000A),
      // An empty run may start behind the last counter.
      WRITER(copyWdPerfCounters(4, 0, kDst), kNop, 0x68750009,                  //
             kDma, 0x84004000, 0x34220, 0, 0x55667788, 0x11223344, 0x04000000,  //
             kNop, 0x6875000A),
      // The engine's values of both counters come first. On engine 1, units 0 and 8 are 2 and 0.
      WRITER(selectSqPerfCountersForSeCus(1, 14, 2, std::array{kSelect, kOnes}.data(),
                                          kOneAndAllButOne),
             TARGETED(0x60010000, kSet, 0x19CE, kDisabledSelect, kSet, 0x19CF, kOnes,  //
                      kSet, 0x200, 0x20010002, kSet, 0x19CE, kSelect,                  //
                      kSet, 0x200, 0x20010000, kSet, 0x19CF, 0xF0F00FFF)),
      WRITER(selectSqPerfCountersForSeCus(0, 16, 0, kValues, kTwoUnits), kNop).ofLength(10),
      WRITER(selectSqPerfCountersForSeCus(0, 0, 1, nullptr, kTwoUnits), 0xC0171000, 0).ofLength(25),
      WRITER(selectSqPerfCountersForSeCus(0, 0, 2, kValues, nullptr), 0xC00E1000, 0).ofLength(16),
      WRITER(selectSqPerfCounterForSeCus(0, 16, kSelect, 3), 0xC0171000, 0).ofLength(25),
      WRITER(selectSqPerfCounterForSeCus(byMode(2, 4), 0, kSelect, 3), 0xC0171000, 0).ofLength(25),
      WRITER(selectWdPerfCounters(kOnes, 2, kValues), 0xC0081000, 0).ofLength(10),
      WRITER(copyWdPerfCounters(2, kOnes, kDst), 0xC0091000, 0).ofLength(11),
  });
}

TEST(PerfCounters, LongPlaceholdersAreSplitAndAbsurdOnesDropped) {
  // The layout needs 2 + 3 x 6000 + 2 = 18004 dwords. A NOP can be 16385 long at most, so a second
  // one covers the other 1619. The null values are never needed, as the block has only 4 counters.
  PoisonedBuffer<Role> buffer(20000);
  buffer.selectWdPerfCounters(0, 6000, nullptr);
  EXPECT_EQ(packetLengths(buffer.written(), false), (Words{16385, 1619}));

  // In 32 bits these lengths would be 6 and 20 dwords.
  const uint32_t* const cursor = buffer.cursor;
  // 3 x 0x55555556 + 4 wraps to 6, and 14 x 0x12492493 + 10 to 20. A length computed in 32 bits
  // would reserve that little for an enormous request, so the calls must neither write nor ask for
  // room.
  buffer.selectWdPerfCounters(0, 0x55555556, nullptr);
  buffer.copySpiPerfCountersForSe(0, 0, 0x12492493, kDst);
  EXPECT_EQ(buffer.cursor, cursor);
  EXPECT_TRUE(buffer.requests.empty());
}

// What each hardware compute unit of the engine holds in one SQ select register afterwards.
std::array<uint32_t, 10> replaySelects(const Words& packets, uint32_t se, uint32_t reg) {
  std::array<uint32_t, 10> units = {};
  uint32_t index = kBroadcast;
  // Steps over the opening marker and then through 3 dwords at a time. The bound stops before the
  // closing marker, which has only 2.
  for (size_t at = 2; at + 2 < packets.size(); at += 3) {
    const uint32_t value = packets[at + 2];
    if (packets[at + 1] == 0x200) {
      index = value;
    } else if (packets[at + 1] == reg && index == (0x60000000 | se << 16)) {
      units.fill(value);
    } else if (packets[at + 1] == reg && (index & ~0xFFu) == (0x20000000 | se << 16)) {
      units.at(index & 0xFF) = value;
    } else {
      ADD_FAILURE() << "a stray write at dword " << at;
    }
  }
  // The sequence has to end with the index back at broadcast.
  EXPECT_EQ(index, kBroadcast);
  return units;
}

TEST(PerfCounters, EveryComputeUnitMaskReachesItsUnits) {
  const uint32_t se = byMode(1, 3);
  for (uint32_t mask = 0; mask < 512; ++mask) {
    SCOPED_TRACE(mask);
    // The commoner of the two values goes to the whole engine, and only the rarer one is written
    // unit by unit. A mask with 8 of 9 units thus takes one extra write, not 8.
    const int writtenAlone = std::min(std::popcount(mask), 9 - std::popcount(mask));
    // The buffer has exactly the expected size: 13 dwords, and 6 for each unit written alone, for
    // its index and its value. A longer sequence would not fit, and a shorter one fails the check
    // of the cursor.
    PoisonedBuffer<Role> buffer(13 + 6 * writtenAlone);
    // The bits above the nine units are set on purpose. They must change neither the values nor
    // the length.
    buffer.selectSqPerfCounterForSeCus(se, 5, kSelect, mask | 0xFFFFFE00);
    ASSERT_EQ(buffer.cursor, buffer.end);

    const std::array<uint32_t, 10> units = replaySelects(buffer.written(), se, 0x19C5);
    for (uint32_t unit = 0; unit < 9; ++unit) {
      // Logical units are shifted by the engine's number plus one, modulo 10. On engine 3, unit 0
      // is hardware unit 4 and unit 6 is 0. The remaining hardware unit, whose number is that of
      // the engine, is not looked at.
      EXPECT_EQ(units[(unit + se + 1) % 10], (mask >> unit & 1) != 0 ? kSelect : kDisabledSelect);
    }
  }
}

// ---- Every select and copy member ----

struct Block {
  // How counts are fetched: one transfer for the whole run, one of 8 bytes for each counter where
  // the registers run downwards, or two of 4 bytes for each counter.
  enum Copy { kWholeRun, kEachCounter, kEachWord };

  // The select registers in the order of the counters. Their number is also the number of
  // counters, which sets the valid range for selects and copies alike.
  Words selects;
  // The register where the first transfer for counter 0 starts.
  uint32_t firstCount;
  // The bits of a select value that reach the register; with 0x3F, kSelect is written as 0x18.
  uint32_t selectMask = kOnes;
  Copy copy = kWholeRun;
};

Words consecutive(uint32_t first, uint32_t count) {
  Words registers(count);
  std::ranges::generate(registers, [&] { return first++; });
  return registers;
}

// The keys are spelled as in the member names, because MEMBERS looks them up by the text of its
// block argument.
const std::map<std::string_view, Block> kBlocks = {
    {"Cpg", {{0xD802, 0xD800}, 0xD002, 0x3F, Block::kEachCounter}},
    {"Cpc", {{0xD809, 0xD803}, 0xD006, 0x3F, Block::kEachCounter}},
    {"Cpf", {{0xD807, 0xD805}, 0xD00A, 0x3F, Block::kEachCounter}},
    {"Wd", {consecutive(0xD880, 4), 0xD080}},
    {"Gds", {consecutive(0xDA80, 4), 0xD280, 0x3FF}},
    {"Tcs", {{0xDBA0, 0xDBA2, 0xDBA3, 0xDBA4}, 0xD3A0}},
    {"Ia", {consecutive(0xD884, 4), 0xD088}},
    {"Tca", {{0xDB90, 0xDB92, 0xDB94, 0xDB95}, 0xD390}},
    {"Tcc", {{0xDB80, 0xDB82, 0xDB84, 0xDB85}, 0xD380}},
    {"Vgt", {consecutive(0xD88C, 4), 0xD090}},
    {"PaSu", {{0xD900, 0xD902, 0xD904, 0xD905}, 0xD100, 0x3FF}},
    {"PaSc", {{0xD940, 0xD942, 0xD943, 0xD944, 0xD945, 0xD946, 0xD947, 0xD948}, 0xD140, 0x3FF}},
    {"Sx", {consecutive(0xDA40, 4), 0xD240, 0x3FF}},
    {"Spi", {{0xD980, 0xD981, 0xD982, 0xD983, 0xD988, 0xD989}, 0xD181, 0x3FF, Block::kEachWord}},
    {"Sq", {consecutive(0xD9C0, 16), 0xD1C0}},
    {"Cb", {{0xDC01, 0xDC03, 0xDC04, 0xDC05}, 0xD406}},
    {"Db", {{0xDC40, 0xDC42, 0xDC44, 0xDC46}, 0xD440}},
    {"Ta", {{0xDAC0, 0xDAC2}, 0xD2C0}},
    {"Td", {{0xDB00, 0xDB02}, 0xD300}},
    {"Tcp", {{0xDB40, 0xDB42, 0xDB44, 0xDB45}, 0xD340}},
};

// The values differ, so a run that mixes up its counters is noticed. The first equals kSelect, so
// that selecting one counter and a run of one expect the same packets.
const Words kSelects = consecutive(kSelect, 17);

// In place of the value that a member must write to GRBM_GFX_INDEX.
constexpr uint32_t kNoIndex = 0;
// Is neither kNoIndex nor kBroadcast, so the expected packets include setting the index and
// returning it, and have the right length for the NOP.
constexpr uint32_t kOutOfRange = 1;

// The two members of one operation and scope, with the scope's arguments bound.
struct Members {
  const char* name;
  const Block& block;
  bool copies;
  uint32_t index;
  // The third parameter is there because CALL makes both lambdas with the same signature. They
  // capture nothing, which lets them become plain function pointers.
  void (*one)(Role&, uint32_t counter, uint32_t unused);
  void (*run)(Role&, uint32_t first, uint32_t count);
};

#define CALL(member, ...) \
  [](Role& buffer, uint32_t first, [[maybe_unused]] uint32_t count) { buffer.member(__VA_ARGS__); }
// Builds both member names by pasting. Ta with ForSeCu and the arguments 1, 8 calls
// selectTaPerfCounterForSeCu(1, 8, first, kSelect). __VA_OPT__ drops the comma for blocks without
// a scope, which pass no arguments.
#define MEMBERS(verb, block, scope, copies, index, oneValue, runValues, ...)             \
  (Members{                                                                              \
      (#verb #block #scope "(" #__VA_ARGS__ ")"), kBlocks.at(#block), copies, index,     \
      CALL(verb##block##PerfCounter##scope, __VA_ARGS__ __VA_OPT__(, ) first, oneValue), \
      CALL(verb##block##PerfCounters##scope, __VA_ARGS__ __VA_OPT__(, ) first, count, runValues)})
#define SELECTS(block, scope, index, ...) \
  MEMBERS(select, block, scope, false, index, kSelect, kSelects.data(), __VA_ARGS__)
#define COPIES(block, scope, index, ...) \
  MEMBERS(copy, block, scope, true, index, kDst, kDst, __VA_ARGS__)
#define BOTH(...) SELECTS(__VA_ARGS__), COPIES(__VA_ARGS__)

// Each of these tries the last engine or instance, and the one behind it.
#define OR_ALL(block) \
  SELECTS(block, ForSeOrAll, kBroadcast, kOnes), SELECTS(block, ForSeOrAll, 0x60090000, 0x109)
#define IN_ENGINE(block)                                            \
  BOTH(block, ForSe, byMode(0x60010000, 0x60030000), byMode(1, 3)), \
      BOTH(block, ForSe, kOutOfRange, byMode(2, 4))
// The 99 is no valid instance, yet broadcast is expected: the members for all instances must
// ignore that argument.
#define INSTANCES(block, count, lastIndex)                                                      \
  BOTH(block, ForInstance, lastIndex, (count)-1), BOTH(block, ForInstance, kOutOfRange, count), \
      SELECTS(block, ForAllInstances, kBroadcast, 99)
// Out of range is tried for the unit and for the engine separately, so that a check of only one of
// them would show.
#define UNITS(block, scope, count, lastIndex)                                             \
  BOTH(block, scope, lastIndex, 1, (count)-1), BOTH(block, scope, kOutOfRange, 1, count), \
      BOTH(block, scope, kOutOfRange, byMode(2, 4), 0), OR_ALL(block)

// The host swaps the two TCA instances, and unit 8 of engine 1 is its unit 0.
std::vector<Members> allMembers() {
  return {
      BOTH(Cpg, , kNoIndex, ),
      BOTH(Cpc, , kNoIndex, ),
      BOTH(Cpf, , kNoIndex, ),
      BOTH(Wd, , kNoIndex, ),
      BOTH(Gds, , kNoIndex, ),
      BOTH(Tcs, , kNoIndex, ),
      INSTANCES(Ia, byMode(1, 2), byMode(0xA0000000, 0xA0000001)),
      INSTANCES(Tca, 2, 0xA0000000),
      INSTANCES(Tcc, byMode(8, 16), byMode(0xA0000007, 0xA000000F)),
      IN_ENGINE(Vgt),
      OR_ALL(Vgt),
      IN_ENGINE(PaSu),
      OR_ALL(PaSu),
      IN_ENGINE(Sx),
      OR_ALL(Sx),
      IN_ENGINE(Spi),
      OR_ALL(Spi),
      IN_ENGINE(Sq),
      OR_ALL(Sq),
      IN_ENGINE(PaSc),
      UNITS(PaSc, ForSeInstance, 2, 0x20010001),
      UNITS(Cb, ForSeInstance, 4, 0x20010003),
      UNITS(Db, ForSeInstance, 4, 0x20010003),
      UNITS(Ta, ForSeCu, 9, 0x20010000),
      UNITS(Td, ForSeCu, 9, 0x20010000),
      UNITS(Tcp, ForSeCu, 9, 0x20010000),
  };
}

void append(Words& words, const Words& more) {
  words.insert(words.end(), more.begin(), more.end());
}

Words expectedCopies(const Block& block, uint32_t first, uint32_t count) {
  Words words;
  const auto transfer = [&](uint32_t reg, uint32_t offset, uint32_t command) {
    // The source is a byte address, hence 4 times the register. The offset never carries into the
    // upper half of the destination.
    append(words, {kDma, 0x04004000, 4 * reg, 0, 0x55667788 + offset, 0x11223344, command});
  };
  if (block.copy == Block::kWholeRun) {
    // A counter takes two registers and 8 bytes. An empty run still gives one transfer, of 0
    // bytes, while the other two ways give none.
    transfer(block.firstCount + 2 * first, 0, 0x04000000 + 8 * count);
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (block.copy == Block::kEachCounter) {
      // These counters lie in descending order, so each needs a transfer of its own to arrive in
      // ascending order.
      transfer(block.firstCount - 2 * (first + i), 8 * i, 0x04000008);
    } else if (block.copy == Block::kEachWord) {
      transfer(0xD181 + 2 * (first + i), 8 * i, 0x14000004);
      transfer(0xD180 + 2 * (first + i), 8 * i + 4, 0x14000004);
    }
  }
  if (!words.empty()) {
    // The second dword of the last 7-dword transfer. Only the last one carries the top bit.
    words[words.size() - 6] = 0x84004000;
  }
  return words;
}

// The real packets. For a request out of range, only their length means anything.
Words expectedPackets(const Members& members, uint32_t first, uint32_t count) {
  const Block& block = members.block;
  Words words = {kNop, members.copies ? 0x68750009u : 0x68750007u};
  if (members.index != kNoIndex) {
    append(words, {kSet, 0x200, members.index});
  }
  if (members.copies) {
    append(words, expectedCopies(block, first, count));
  } else {
    for (uint32_t i = 0; i < count; ++i) {
      // The remainder keeps the lookup inside the table for runs that are out of range.
      const uint32_t reg = block.selects[(first + i) % block.selects.size()];
      append(words, {kSet, reg - 0xC000, kSelects[i] & block.selectMask});
    }
  }
  if (members.index != kNoIndex && members.index != kBroadcast) {
    append(words, {kSet, 0x200, kBroadcast});
  }
  // The closing marker is the opening one plus 1, for selects as for copies.
  append(words, {kNop, words[1] + 1});
  return words;
}

void expectPacketsOrNop(const std::function<void(Role&)>& write, Words packets, bool honoured) {
  const auto length = static_cast<uint32_t>(packets.size());
  if (!honoured) {
    // A refused request keeps the length of the real one. Only the header and one zero are
    // written, and the rest must still hold the poison.
    packets = {kNop | (length - 2) << 16, 0};
    packets.resize(length, kPoison);
  }
  PoisonedBuffer<Role> enough(length);
  write(enough);
  EXPECT_EQ(enough.written(), packets);

  // With one dword too few, the member must ask once for the full length and, when that is not
  // granted, write nothing at all. This goes for the NOP too.
  PoisonedBuffer<Role> tooSmall(length - 1);
  write(tooSmall);
  EXPECT_EQ(tooSmall.requests, Words{length});
  EXPECT_TRUE(tooSmall.written().empty() && tooSmall.untouchedBehindCursor());
}

void checkAllMembers(bool available) {
  for (const Members& members : allMembers()) {
    const auto size = static_cast<uint32_t>(members.block.selects.size());
    // The whole block, its first and its last counter, an empty run at the end, which is allowed,
    // and then one counter too many, a start behind the last one, and an empty run that starts too
    // far out.
    const std::pair<uint32_t, uint32_t> runs[] = {{0, size}, {0, 1},    {size - 1, 1}, {size, 0},
                                                  {1, size}, {size, 1}, {size + 1, 0}};
    for (const auto& run : runs) {
      const uint32_t first = run.first;
      const uint32_t count = run.second;
      SCOPED_TRACE(testing::Message() << members.name << ": " << count << " from " << first);
      const bool honoured = available && members.index != kOutOfRange && first + count <= size;
      const Words packets = expectedPackets(members, first, count);
      expectPacketsOrNop([&](Role& buffer) { members.run(buffer, first, count); }, packets,
                         honoured);
      if (count == 1) {
        // The member for one counter must write exactly what the run of one writes.
        expectPacketsOrNop([&](Role& buffer) { members.one(buffer, first, 1); }, packets, honoured);
      }
    }
  }
}

TEST(PerfCounters, EveryMemberWritesItsBlocksRegistersOrANopOfThatLength) { checkAllMembers(true); }

// Needs a process of its own, since the driver is asked only once, and ends it.
[[noreturn]] void checkWithoutCounters() {
  // Has to come before the first member is called, since the answer is kept from then on.
  host::setPerfCountersAvailable(false);
  checkAllMembers(false);
  checkWriters<Role>({
      WRITER(setPerfmonControl(5), 0xC0011000, 0, kPoison),
      WRITER(setSqPerfCounterControlForSeOrAll(kOnes, 5), 0xC0081000, 0, kPoison).ofLength(10),
      WRITER(selectSqPerfCounterForSeCus(1, 1, kSelect, 0xF), 0xC0231000, 0, kPoison).ofLength(37),
  });
  // The parent sees only the exit status, so failed expectations in this process must be turned
  // into one.
  std::_Exit(testing::Test::HasFailure() ? EXIT_FAILURE : EXIT_SUCCESS);
}

TEST(PerfCounters, WithoutCountersTheLayoutIsTheSame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(checkWithoutCounters(), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

}  // namespace
}  // namespace qev::gpu::test

// The record, the writers that several roles have, and the constant and dispatch roles' own.

#include <gmock/gmock.h>

#include <cstring>
#include <thread>

#include "qev/gpu/constant_command_buffer.h"
#include "qev/gpu/draw_command_buffer.h"
#include "qev/host/faults.h"
#include "writer_table.h"

namespace qev::gpu::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(CommandBuffer, InitDropsTheRemainderAndKeepsTheUpperFlags) {
  uint32_t memory[16];
  DrawCommandBuffer commands;
  // Filling the object with ones first makes a field that init forgets to set visible. It also
  // shows that only the low two bits of flags are cleared, which leaves 0xFC.
  std::memset(static_cast<void*>(&commands), 0xFF, sizeof(commands));
  // 67 bytes hold 16 whole words, and the odd 3 bytes are dropped. Without a callback, init stores
  // null as user data even though a pointer is passed.
  commands.init(memory, 67, nullptr, memory);
  EXPECT_EQ(commands.sizeInDwords, 16);
  EXPECT_EQ(commands.end, memory + 16);
  EXPECT_EQ(commands.flags, 0xFC);
  EXPECT_EQ(commands.userData, nullptr);
  EXPECT_EQ(commands.reserved0 | commands.reserved1, 0);

  // Both requests exceed the 16 words and there is no callback to find more: 2 + 16 words for the
  // data, 2 + 15 for the rewind and its slot. The data writer refuses with null, the slot writer
  // with a pointer of all ones, and neither moves the cursor.
  EXPECT_EQ(commands.allocateEmbeddedData(64, 2), nullptr);
  EXPECT_EQ(gpuAddress(commands.insertRewind(15)), 0xFFFFFFFFFFFFFFFF);
  EXPECT_EQ(commands.cursor, memory);
}

TEST(CommandBuffer, WritesWhereTheCallbackMovedTheCursor) {
  PoisonedBuffer<DrawCommandBuffer> next;
  // One word is too little for any embedded data, so the callback must run.
  uint32_t full[1];
  DrawCommandBuffer commands = {};
  commands.init(
      full, sizeof(full),
      [](CommandBuffer* buffer, uint32_t, void* window) {
        // The callback points the same buffer object at the new window. It installs no callback of
        // its own, so running out again would end in a refusal.
        buffer->init(window, 4096, nullptr, nullptr);
        return true;
      },
      next.begin + 1);
  // Alignment has to be worked out from the moved cursor. The exponent 5 asks for 32 bytes, or 8
  // words: the packet starts at word 1, its data is padded up to word 8, and the 8 words in all
  // give a count of 6.
  EXPECT_EQ(commands.allocateEmbeddedData(4, 5), next.begin + 8);
  EXPECT_EQ(next.begin[1], 0xC0061000);
  EXPECT_EQ(commands.cursor, next.begin + 9);
}

// The callback takes its request as a 32-bit word count, so each size must be checked before the
// overhead is added. A slot of kOnes words plus the 2 words of the rewind would wrap to 1, and
// 0x40000001 words are 4 bytes once multiplied by 4 in 32 bits. Such calls must neither ask nor
// write.
TEST(CommandBuffer, NeverAsksForMoreThanItsCallbackCanCount) {
  PoisonedBuffer<DrawCommandBuffer> commands;
  EXPECT_EQ(commands.insertRewind(kOnes), CommandBuffer::refusedSlot());
  commands.writeData(0, kValues, kOnes - 2, false);
  EXPECT_EQ(commands.allocateEmbeddedData(kOnes, 0), nullptr);
  EXPECT_EQ(commands.embedData(kValues, 0x40000001, 0), nullptr);
  commands.drawIndexInline(1, kValues, kOnes);
  EXPECT_THAT(commands.requests, IsEmpty());
  EXPECT_THAT(commands.written(), IsEmpty());
}

template <typename Role>
std::vector<uint32_t> nopLengths(uint32_t dwords) {
  PoisonedBuffer<Role> commands(dwords);
  commands.insertNop(dwords);
  // The reader has to know the queue: 0xFFFF1000 is a NOP of one word for the dispatch role, but
  // by its count field it would be one of 16385 words on the others.
  return packetLengths(commands.written(), std::is_same_v<Role, DispatchCommandBuffer>);
}

// The 14-bit count reaches 0x3FFF, which stands for 16385 words. The dispatch role uses that value
// for its one-word filler, so its longest NOP is one word shorter, at 16384. Longer runs are cut
// into full NOPs and a rest: 40000 is 2 * 16384 + 7232.
TEST(CommandBuffer, SplitsLongNopsWhereEachQueueNeedsIt) {
  EXPECT_THAT(nopLengths<DrawCommandBuffer>(16385), ElementsAre(16385));
  EXPECT_THAT(nopLengths<ConstantCommandBuffer>(16386), ElementsAre(16385, 1));
  EXPECT_THAT(nopLengths<DispatchCommandBuffer>(16385), ElementsAre(16384, 1));
  EXPECT_THAT(nopLengths<DispatchCommandBuffer>(40000), ElementsAre(16384, 16384, 7232));
}

TEST(CommandBuffer, RefusesDataThatOneNopCannotHold) {
  // One word more than the largest payload that fits, so the oversized draw below, which rounds up
  // to 16384 words, still has a source of that size.
  const std::vector<uint32_t> indices(16384);
  // Room for all the accepted packets together (32780 words on the draw side), so a refusal comes
  // from the NOP's limit and not from a full buffer.
  PoisonedBuffer<DrawCommandBuffer> draw(40000);
  PoisonedBuffer<DispatchCommandBuffer> dispatch(40000);
  // Header and tag take 2 words, so 16383 words of data just fill a draw NOP of 16385, and 16382 a
  // dispatch NOP of 16384. Unlike plain filler, data must stay contiguous and can't be split.
  EXPECT_EQ(draw.allocateEmbeddedData(4 * 16384, 2), nullptr);
  EXPECT_EQ(draw.allocateEmbeddedData(4 * 16383, 4), nullptr) << "the padding counts";
  EXPECT_EQ(draw.allocateEmbeddedData(4, 16), nullptr);
  EXPECT_EQ(dispatch.allocateEmbeddedData(4 * 16383, 2), nullptr);
  // One byte over 16383 words rounds up to 16384, which is too long.
  draw.drawIndexInline(1, indices.data(), 4 * 16383 + 1);
  EXPECT_THAT(draw.written(), IsEmpty());
  EXPECT_THAT(dispatch.written(), IsEmpty());

  EXPECT_EQ(draw.allocateEmbeddedData(4 * 16383, 2), draw.begin + 2);
  draw.drawIndexInline(1, indices.data(), 4 * 16383);
  EXPECT_EQ(dispatch.allocateEmbeddedData(4 * 16382, 2), dispatch.begin + 2);
  // The first 16385 is the embedded data. The inline draw adds packets of 6 and 4 words and then
  // the NOP that holds its indices, again at the limit.
  EXPECT_THAT(packetLengths(draw.written(), false), ElementsAre(16385, 6, 4, 16385));
  EXPECT_THAT(packetLengths(dispatch.written(), true), ElementsAre(16384));
}

TEST(CommandBuffer, PublishesASlotOnlyAfterTheDriversBarrier) {
  PoisonedBuffer<DrawCommandBuffer> commands;
  uint32_t* slot = commands.insertRewind(2);
  // The hold stops the publisher inside the barrier call, which makes the moment between filling
  // and publishing observable. The publisher needs its own thread because it blocks there.
  host::CallHold barrier("gpu_driver::driverSlotBarrier");
  std::thread publisher([&] { commands.fillAndPublishSlot(slot, kValues + 6, 2); });
  ASSERT_TRUE(barrier.waitUntilReached());
  // The data, 7 and 8, is already in the slot while the rewind's word is still 0. If bit 31 were
  // set earlier, the GPU could run on into a slot that isn't filled yet.
  EXPECT_THAT(commands.written(), ElementsAre(0xC0005900, 0, 7, 8));
  barrier.release();
  // Joining first makes sure the publisher's last write is done before the buffer is read again.
  publisher.join();
  EXPECT_THAT(commands.written(), ElementsAre(0xC0005900, 0x80000000, 7, 8));
}

// The words that differ between roles. The two control words are kept apart because
// insertIndirectBuffer and chainSlot agree for the draw and constant roles but differ in bit 20
// for the dispatch role.
struct RoleWords {
  uint32_t filler, rewind, indirectBuffer, insertedControl, slotControl;
};

template <typename Role>
void checkCommonWriters(const RoleWords& role) {
  // A NOP of one word needs the role's filler, since a normal header is followed by at least one
  // word. Longer NOPs write the header and one zero and leave the rest as it was. Embedded data
  // reserves 3 words plus the data and the alignment in words: 10 bytes at exponent 4 ask for 3 +
  // 3 + 4 = 10, though only 7 are used here.
  checkWriters<Role>({
      WRITER(insertNop(0)),
      WRITER(insertNop(1), role.filler),
      WRITER(insertNop(2), 0xC0001000, 0),
      WRITER(insertNop(5), 0xC0031000, 0, kPoison, kPoison, kPoison),
      WRITER(allocateEmbeddedData(10, 4), 0xC0051000, 0x68754000, kPoison, kPoison, kPoison,
             kPoison, kPoison)
          .reserves(10),
      WRITER(allocateEmbeddedData(0, 1), 0xC0001000, 0x68751000).reserves(3),
      WRITER(insertCondExec(kAddress, kOnes), 0xC0032200, 0x76543217, 0xBA98, 0, 0x3FFF),
      WRITER(insertRewind(0), role.rewind, 0),
      WRITER(insertIndirectBuffer(kAddress, 0xFFEABCDE), role.indirectBuffer, 0x76543217, 0xBA98,
             role.insertedControl | 0xABCDE),
  });

  PoisonedBuffer<Role> commands;
  // Four words are just what chainSlot needs for an indirect buffer packet. Until then the first
  // word of the slot holds its size, 4, and the others are untouched.
  uint32_t* slot = commands.insertRewind(4);
  EXPECT_THAT(commands.written(), ElementsAre(role.rewind, 0, 4, kPoison, kPoison, kPoison));
  // Chaining overwrites the size word with the packet's header and sets bit 31 of the word just
  // before the slot.
  commands.chainSlot(slot, kAddress, 5);
  EXPECT_THAT(commands.written(), ElementsAre(role.rewind, 0x80000000, role.indirectBuffer,
                                              0x76543217, 0xBA98, role.slotControl | 5));
}

TEST(Writers, OfAllRoles) {
  checkCommonWriters<DrawCommandBuffer>({0x80000000, 0xC0005900, 0xC0023F00, 0x1900000, 0x1900000});
  checkCommonWriters<ConstantCommandBuffer>(
      {0x80000000, 0xC0005900, 0xC0023300, 0x1800000, 0x1800000});
  checkCommonWriters<DispatchCommandBuffer>(
      {0xFFFF1000, 0xC0005902, 0xC0023F02, 0x1800000, 0x1900000});
}

TEST(Writers, OfTheConstantRole) {
  using Role = ConstantCommandBuffer;
  // The constant RAM ends at 0xC000 bytes, or 0x3000 words. A dump that is misaligned or runs past
  // the end keeps its packet but gets a count of 0. writeConstRamData falls back to one word at
  // the last offset, 0xBFFC, also for 0x40000001 words, whose byte size would wrap to 4.
  // writeConstRam writes nothing in such cases.
  checkWriters({
      WRITER(incrementCeCounter(), 0xC0008400, 1),
      WRITER(waitOnDeCounterDiff(2), 0xC0008800, 2),
      WRITER(dumpConstRam(kAddress, 0, 0x3000), 0xC0038300, 0, 0x3000, 0x76543214, 0xFEDCBA98),
      WRITER(dumpConstRam(8, 0, 0x3001), 0xC0038300, 0, 0, 8, 0),
      WRITER(dumpConstRam(8, 0x10000, 1), 0xC0038300, 0x10000, 0, 8, 0),
      WRITER(dumpConstRam(8, 0xBFFD, 1), 0xC0038300, 0xBFFD, 0, 8, 0),
      WRITER(writeConstRamData(6, kValues, 2), 0xC0028100, 6, 1, 2),
      WRITER(writeConstRamData(0xC000, kValues, 4), 0xC0018100, 0xBFFC, 1),
      WRITER(writeConstRamData(0, kValues, 0x40000001), 0xC0018100, 0xBFFC, 1),
      WRITER(writeConstRam(0xBFFC, 1), 0xC0018100, 0xBFFC, kPoison),
      WRITER(writeConstRam(0xBFFC, 2)),
      WRITER(writeConstRam(2, 1)),
      WRITER(writeData(kAddress, kValues, 2, true), 0xC0043700, 0x84100500, 0x76543214, 0xFEDCBA98,
             1, 2),
  });

  // Six words fit one packet of 2 + 3 words but not a second. The pointer at word 2 shows that the
  // refused misaligned call took no space.
  PoisonedBuffer<Role> commands(6);
  EXPECT_EQ(commands.writeConstRam(2, 1), nullptr);
  EXPECT_EQ(commands.writeConstRam(16, 3), commands.begin + 2);
  EXPECT_EQ(commands.writeConstRam(16, 3), nullptr);
}

template <typename Role>
void checkWorkWriters() {
  // The plain register writers subtract the base of their range, so 0x2005 and 0xC005 both become
  // 5. Mask indices 0, 1 and 2 go to 0x216, 0x217 and 0x219, stepping over the scratch ring's
  // 0x218. Marker text includes its terminator: "abc" fits one word, "abcd" needs a second. GDS
  // offsets and counts are in words, so 16 + 2 * 4 = 24 and 3 * 4 = 12.
  checkWriters<Role>({
      WRITER(setConfigReg(0x2005, 7), 0xC0016800, 5, 7).unchecked(),
      WRITER(setUconfigReg(0xC005, 7), 0xC0017900, 5, 7).unchecked(),
      WRITER(setConfigRegRange(0x2005, kValues, 2), 0xC0026800, 5, 1, 2).unchecked(),
      WRITER(setUconfigRegRange(0xC005, kValues, 2), 0xC0027900, 5, 1, 2).unchecked(),
      WRITER(insertRawPacket(0xC0021000, 9, kValues, 2), 0xC0021000, 9, 1, 2).unchecked(),

      WRITER(setCsShader(kValues), 0xC0027602, 0x20C, 1, 2, 0xC0027602, 0x212, 3, 4, 0xC0037602,
             0x207, 5, 6, 7)
          .ofLength(25),
      WRITER(dispatch(4, 5, 6), 0xC0031502, 4, 5, 6, 1, 0xC0001000, 0).ofLength(9),
      WRITER(dispatchWithModifier(4, 5, 6, 3), 0xC0031502, 4, 5, 6, 1, 0xC0001000, 0x18)
          .ofLength(9),
      WRITER(setComputeResourceLimits(0xC01, 0x12, 0x43), 0xC0017602, 0x215, 0x32001),
      WRITER(setComputeResourceLimits(kOnes, kOnes, kOnes), 0xC0017602, 0x215, 0x3FF3FF),
      WRITER(setComputeScratchRingSize(0x1801, 0x3002), 0xC0017602, 0x218, 0x1002801),
      WRITER(setComputeCuMask(0, 0x8001), 0xC0017602, 0x216, 0x8001),
      WRITER(setComputeCuMask(1, 1), 0xC0017602, 0x217, 1),
      WRITER(setComputeCuMask(2, 1), 0xC0017602, 0x219, 1),
      WRITER(setComputeCuMaskCopy(3, 1), 0xC0017602, 0x21A, 1),
      WRITER(clearUconfigRegisters41D(7), 0xC0037900, 0x41D, 7, 0, 0),

      WRITER(setMarker(""), 0xC0011000, 0x68750003, 0).ofLength(6),
      WRITER(pushMarker("abcd"), 0xC0021000, 0x68750001, 0x64636261, 0).ofLength(9),
      WRITER(setMarkerWithColor("abc", 9), 0xC0021000, 0x6875000F, 9, 0x636261).ofLength(9),
      WRITER(pushMarkerWithColor("abcdefgh", 9), 0xC0041000, 0x6875000E, 9).ofLength(13),
      WRITER(popMarker(), 0xC0011000, 0x68750002).ofLength(6),

      WRITER(writeData(kAddress, kValues, 2, true), 0xC0043700, 0x04100500, 0x76543214, 0xFEDCBA98,
             1, 2),
      WRITER(writeData(8, nullptr, 0, false), 0xC0023700, 0x04000500, 8, 0),
      WRITER(writeDataToMemory(8, kValues, 1, CachePolicy::kStream, true), 0xC0033700, 0x02100200,
             8, 0, 1),
      WRITER(dmaData(DmaDestination::kRegister, kAddress, DmaSource{9}, 0x200000003, kOnes, true),
             0xC0055000, 0xA4004000, 3, 2, 0x76543217, 0xFEDCBA98, 0x181FFFFF),
      WRITER(dmaData(DmaDestination{11}, 1, DmaSource{6}, 2, 3, false), 0xC0055000, 0x44104000, 2,
             0, 1, 0, 0x24000003),
      WRITER(fillMemory(8, 7, 0, true)),
      WRITER(fillMemory(8, 7, 0x1FFFFC, true), 0xC0055000, 0xC4004000, 7, 0, 8, 0, 0x1FFFFC),
      WRITER(copyMemory(8, 16, 5, false), 0xC0055000, 0x04004000, 16, 0, 8, 0, 5),
      WRITER(fillGds(16, 2, 3, 7), 0xC0055000, 0xC4104000, 7, 0, 24, 0, 12),
      WRITER(copyToGds(16, 2, 3, 64), 0xC0055000, 0x84104000, 64, 0, 24, 0, 12),
      WRITER(copyFromGds(64, 16, 2, 3), 0xC0055000, 0xA4004000, 24, 0, 64, 0, 12),
      WRITER(embedData(kValues, 2, 4), 0xC0041000, 0x68754000, kPoison, kPoison, 1, 2).reserves(9),

      WRITER(writeWaitRegMem(WaitCompare{12}, WaitEngine{3}, kAddress, 5, 6, 7), 0xC0053C00, 0x114,
             0x76543214, 0xBA98, 5, 6, 7)
          .unchecked(),
      WRITER(waitOnCeCounter(), 0xC0008600, 1),
      WRITER(signalSemaphore(kAddress, true, false), 0xC0013900, 0x76543217, 0xC010BA98),
      WRITER(signalSemaphore(8, false, true), 0xC0013900, 8, 0xC0010000),
  });

  PoisonedBuffer<Role> chunked;
  // One byte more than the largest chunk, 0x1FFFFC, forces a second packet. Only the last one
  // carries bit 31 of the control word. Both addresses advance by the chunk, and the destination
  // carries into its high word: 0xFFFFFFF0 + 0x1FFFFC = 0x1001FFFEC.
  chunked.copyMemory(0xFFFFFFF0, 16, 0x1FFFFD, true);
  EXPECT_THAT(chunked.written(), testing::ElementsAreArray<uint32_t>(
                                     {0xC0055000, 0x04004000, 16, 0, 0xFFFFFFF0, 0, 0x1FFFFC,
                                      0xC0055000, 0x84004000, 0x20000C, 0, 0x1FFFEC, 1, 1}));
}

// Both roles must give the same words here, so a change to a writer for one of them has to hold
// for the other.
TEST(Writers, OfTheDrawAndDispatchRoles) {
  checkWorkWriters<DrawCommandBuffer>();
  checkWorkWriters<DispatchCommandBuffer>();
}

// These pointers exist only for their numeric value, which the rows expect inside a packet. They
// don't point at real memory and mustn't be read or written.
uint32_t* slotAt(uint64_t address) { return reinterpret_cast<uint32_t*>(address); }

TEST(Writers, OfTheDispatchRole) {
  using Role = DispatchCommandBuffer;
  using enum EventType;
  using enum CachePolicy;
  // Register numbers lose their base, 0x2C00 or 0x3240, and the queue goes into the high half:
  // 0x3245 for queue 3 gives 0x30005. The valid-bit writers address the word before the slot,
  // which is the rewind's: a slot at 0x200000000 gives 0x1FFFFFFFC, so the borrow must reach the
  // high word. The driver state block reserves 256 words, but only 8 remain written.
  checkWriters({
      WRITER(setShReg(0x2E05, 7), 0xC0017602, 0x205, 7).unchecked(),
      WRITER(setShRegRange(0x2E05, kValues, 2), 0xC0027602, 0x205, 1, 2).unchecked(),
      WRITER(setQueueReg(0x3245, 3, 7), 0xC0017802, 0x30005, 7).unchecked(),
      WRITER(setQueuePriority(2, 9), 0xC0017802, 0x2000B, 9),
      WRITER(setQueueQuantum(2, true, 5), 0xC0017802, 0x2000C, 0x511),
      WRITER(setQueueQuantum(0, false, kOnes), 0xC0017802, 0xC, 0x3F01),
      WRITER(disableQueueQuantum(2), 0xC0017802, 0x2000C, 0),
      WRITER(setUconfigRegisters41D(1, 0x6001, 0x19, 4), 0xC0037900, 0x41D, 1, 4, 0x80908004),

      WRITER(setBufferInUserData(4, kValues), 0xC0001000, 0x68750004, 0xC0047602, 0x244, 1, 2, 3,
             4),
      WRITER(setTextureInUserData(8, kValues), 0xC0001000, 0x68750005, 0xC0087602, 0x248, 1, 2, 3,
             4, 5, 6, 7, 8),
      WRITER(setSamplerInUserData(0, kValues), 0xC0001000, 0x68750006, 0xC0047602, 0x240, 1, 2, 3,
             4),
      WRITER(setPointerInUserData(2, kAddress), 0xC0027602, 0x242, 0x76543217, 0xFEDCBA98),
      WRITER(setUserData(15, 7), 0xC0017602, 0x24F, 7),
      WRITER(setUserDataRegion(1, kValues, 2), 0xC0001000, 0x6875000D, 0xC0027602, 0x241, 1, 2),

      WRITER(setCsShaderCopy(kValues), 0xC0027602, 0x20C, 1, 2).ofLength(25),
      WRITER(dispatchIndirect(kAddress), 0xC0021602, 0x76543217, 0xFEDCBA98, 1, 0xC0001000, 0)
          .ofLength(8),
      WRITER(dispatchIndirectWithModifier(8, 1), 0xC0021602, 8, 0, 1, 0xC0001000, 8).ofLength(8),
      WRITER(insertChainedIndirectBuffer(8, 5), 0xC0023F02, 8, 0, 0x1900005),
      WRITER(insertDriverStateBlock())
          .ofLength(8)
          .reserves(256)
          .calls("driverWriteComputeStateBlock", {256}),
      WRITER(driverPacket4()).ofLength(4).calls("driverWritePacket4"),
      WRITER(driverPacket10(kAddress, 2)).ofLength(10).calls("driverWritePacket10", {kAddress, 2}),
      WRITER(driverPacket14(kAddress, 2, 3, 4))
          .ofLength(14)
          .calls("driverWritePacket14", {kAddress, 2, 3, 4}),
      WRITER(insertPlaceholder7(), 0xC0051000, 0, kPoison, kPoison, kPoison, kPoison, kPoison),

      WRITER(acquireMem(1, 2, kOnes, 0, 0), 0xC0055800, 0x7FFFFFFF, 2, 0, 1, 0, 10),
      WRITER(acquireMem(1, 2, 0, 0, kOnes), 0xC0055800, 0x79FFFFFF, 2, 0, 1, 0, 10),
      WRITER(acquireMem(1, 2, 0, kOnes, 0), 0xC0055800, 0xC58000, 2, 0, 1, 0, 10),
      WRITER(flushAndInvalidateCaches(0x38, 0), 0xC0055800, 0xC40000, 0, 0, 0, 0, 10),
      WRITER(flushAndInvalidateCaches(0, 0xAE000000), 0xC0055800, 0x28000000, 0, 0, 0, 0, 10),
      WRITER(writeEvent(kCsPartialFlush), 0xC0004600, 0x407),
      WRITER(writeEvent(kCacheFlush), 0xC0004600, 0x06),

      WRITER(writeReleaseMemInterruptOnly(kCsDone, kOnes), 0xC0054902, 0x3F62F, 0x1000000, 0, 0, 0,
             0),
      WRITER(
          writeReleaseMem(kCsDone, 0, kAddress, DataSelect::kLow32Bits, 0x200000003, 56, kBypass),
          0xC0054902, 0x403862F, 0x22000000, 0x76543217, 0xFEDCBA98, 3, 2),
      WRITER(writeReleaseMemInterrupt3(kBottomOfPipeTimestamp, 0x11, 8, DataSelect::kAll64Bits, 3,
                                       0, kLru),
             0xC0054902, 0x8000528, 0x43010000, 8, 0, 3, 0),
      WRITER(writeReleaseMemGds(kAddress, 4, 5), 0xC0054902, 0x62F, 0xA3000000, 0x76543217,
             0xFEDCBA98, 0x50004, 0),
      WRITER(releaseMemSetValidBit(kCsDone, slotAt(0x200000000), 56, kBypass), 0xC0054902,
             0x403862F, 0x23000000, 0xFFFFFFFC, 1, 0x80000000, 0),
      WRITER(releaseMemSetValidBit2(kCacheFlushTimestamp, slotAt(16), 0, kStream), 0xC0054902,
             0x2000504, 0x22000000, 12, 0, 0x80000000, 0),
      WRITER(writeValidBit(slotAt(0x200000000)), 0xC0033700, 0x04000500, 0xFFFFFFFC, 1, 0x80000000),
      WRITER(waitForValidBit(slotAt(0x100000)), 0xC0053C00, 0x13, 0xFFFFC, 0, 0x80000000,
             0x80000000, 10),
  });
}

}  // namespace
}  // namespace qev::gpu::test

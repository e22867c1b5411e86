// The draw role's packets, other than its render state.

#include <gmock/gmock.h>

#include "qev/gpu/draw_command_buffer.h"
#include "qev/host/faults.h"
#include "qev/host/gpu.h"
#include "writer_table.h"

namespace qev::gpu::test {
namespace {

using testing::ElementsAre;
using Role = DrawCommandBuffer;

// Covers register writes and the user-data slots built on them. A register number comes out as an
// offset from the start of its block, so 0xA005, 0xC005 and 0x2C05 are all expected as 5.
TEST(DrawWriters, RegistersAndUserData) {
  using enum ShaderStage;
  // The graphics stages' slots start 0x40 apart: pixel 0xC, vertex 0x4C, geometry 0x8C, export
  // 0xCC, hull 0x10C and local 0x14C, so vertex slot 5 is 0x4C + 5 = 0x51. Buffers, textures,
  // samplers and regions are preceded by a two-dword packet whose second dword differs by kind;
  // pointers and single values are not. A region of 16 values takes 2 + 2 + 16 = 20 dwords, and
  // the row with 17 expects no output.
  checkWriters({
      WRITER(setContextReg(0xA005, 7), 0xC0016900, 5, 7).unchecked(),
      WRITER(setContextRegWithIndex(0xA005, 7, 3), 0xC0016900, byMode(5, 0x30000005), 7)
          .unchecked(),
      WRITER(setUconfigRegWithIndex(0xC005, 7, 2), 0xC0017900, byMode(5, 0x20000005), 7)
          .unchecked(),
      WRITER(setShReg(ShaderType::kGraphics, 0x2C05, 7), 0xC0017600, 5, 7).unchecked(),
      WRITER(setShReg(ShaderType{3}, 0x2C05, 7), 0xC0017602, 5, 7).unchecked(),
      WRITER(setContextRegRange(0xA005, kValues, 2), 0xC0026900, 5, 1, 2).unchecked(),
      WRITER(setShRegRange(ShaderType::kCompute, 0x2C05, kValues, 2), 0xC0027602, 5, 1, 2)
          .unchecked(),

      WRITER(setBufferInUserData(kCompute, 4, kValues), 0xC0001000, 0x68750004, 0xC0047602, 0x244,
             1, 2, 3, 4),
      WRITER(setTextureInUserData(kPixel, 1, kValues), 0xC0001000, 0x68750005, 0xC0087600, 0xD, 1,
             2, 3, 4, 5, 6, 7, 8),
      WRITER(setSamplerInUserData(kVertex, 5, kValues), 0xC0001000, 0x68750006, 0xC0047600, 0x51, 1,
             2, 3, 4),
      WRITER(setPointerInUserData(kGeometry, 0, kAddress), 0xC0027600, 0x8C, 0x76543217,
             0xFEDCBA98),
      WRITER(setUserData(kExport, 0, 7), 0xC0017600, 0xCC, 7),
      WRITER(setUserData(kHull, 0, 7), 0xC0017600, 0x10C, 7),
      WRITER(setUserDataRegion(kLocal, 0, kValues, 16), 0xC0001000, 0x6875000D, 0xC0107600, 0x14C,
             1, 2)
          .ofLength(20),
      WRITER(setUserDataRegion(kLocal, 0, nullptr, 0), 0xC0001000, 0x6875000D, 0xC0001000, 0),
      WRITER(setUserDataRegion(kLocal, 0, kValues, 17)),
  });
}

TEST(DrawWriters, IndicesAndDraws) {
  // Addresses are trimmed to what a packet can hold: the index base loses bit 0 and the indirect
  // base its low three bits, and both keep 40 bits, while a draw carries its address whole. The
  // modifier lands in different places, 5 << 29 = 0xA0000000 for a draw but 2 << 3 = 0x10 for an
  // indirect dispatch.
  checkWriters({
      WRITER(setIndexSize(IndexType::k32Bit, CachePolicy::kBypass), 0xC0002A00, 1),
      WRITER(setIndexSize(IndexType::k32Bit, CachePolicy::kStream), 0xC0002A00, 0x441),
      WRITER(setIndexSize(IndexType{kOnes}, CachePolicy::kBypass), 0xC0002A00, 0xFFFFFB3F),
      WRITER(setIndexBuffer(kAddress), 0xC0012600, 0x76543216, 0x98),
      WRITER(setIndexCount(7), 0xC0001300, 7),
      WRITER(setNumInstances(7), 0xC0002F00, 7),
      WRITER(setIndirectArgsBase(ShaderType::kCompute, kAddress), 0xC0021102, 1, 0x76543210, 0x98),
      WRITER(drawIndexWithoutModifier(6, kAddress), 0xC0042700, 6, 0x76543217, 0xFEDCBA98, 6, 0,
             0xC0021000, 0, 1, 0),
      WRITER(drawIndex(6, 8, 5), 0xC0042700, 6, 8, 0, 6, 0, 0xC0021000, 0xA0000000, 1, 0),
      WRITER(drawIndexInline(3, kValues, 6), 0xC0042700, 3).ofLength(14),
      WRITER(dispatchIndirect(12), 0xC0011602, 12, 1, 0xC0001000, 0).ofLength(7),
      WRITER(dispatchIndirectWithModifier(12, 2), 0xC0011602, 12, 1, 0xC0001000, 0x10).ofLength(7),
  });
}

// An inline draw is 10 dwords, followed by a packet that carries the indices: header, marker, then
// data from dword 12. The cases vary the size of the data and the outcome of the driver call.
TEST(DrawWriters, InlineIndicesFollowTheirDraw) {
  const uint16_t indices[] = {1, 2, 3};
  const auto tailOf = [](const PoisonedBuffer<Role>& commands) {
    return std::vector<uint32_t>(commands.begin + 7, commands.cursor);
  };
  PoisonedBuffer<Role> padded, unpadded, empty, failed;
  padded.drawIndexInlineWithModifier(3, indices, sizeof(indices), 1);
  // The draw has to point at the copy inside the command buffer, not at the caller's array.
  EXPECT_EQ(padded.begin[2] | uint64_t{padded.begin[3]} << 32, gpuAddress(padded.begin + 12));
  // The 16-bit indices 1, 2, 3 pack into 0x20001 and 3, the odd half being zero. The leading
  // 0x20000000 is the modifier, 1 << 29.
  EXPECT_THAT(tailOf(padded), ElementsAre(0x20000000, 2, 0, 0xC0021000, 0x68752000, 0x20001, 3));

  unpadded.drawIndexInline(0, indices, 2);
  // Two bytes fill only half a dword, so the upper half still shows the buffer's poison, 0xDEAD.
  EXPECT_THAT(tailOf(unpadded), ElementsAre(0, 2, 0, 0xC0011000, 0x68752000, 0xDEAD0001));
  empty.drawIndexInline(3, nullptr, 0);
  EXPECT_THAT(tailOf(empty), ElementsAre(0, 2, 0, 0xC0001000, 0x68752000));

  const host::CallFault fault("gpu_driver::driverWriteIndexedDraw", -1);
  failed.drawIndexInline(3, indices, sizeof(indices));
  // The failed draw leaves the cursor alone, so the index packet starts at dword 0 with no draw
  // ahead of it.
  EXPECT_THAT(failed.written(), ElementsAre(0xC0021000, 0x68752000, 0x20001, 3));
}

TEST(DrawWriters, ShaderSetups) {
  // The third word is all ones to show which bits the modifier touches: 0x80 turns it into
  // 0xFCFFFCBF, keeping bit 7 and clearing bits 6, 8, 9, 24 and 25, while a modifier of 0 leaves
  // it whole.
  static constexpr uint32_t kVertexShader[] = {1, 2, kOnes, 4, 5, 6, 7};
  static constexpr uint32_t kConfig = 99;
  // A set and its update take equal space, the update filling the rest with one packet: 6 + 34 =
  // 40 dwords for pixel shaders and 6 + 23 = 29 for vertex shaders. A distribution mode keeps its
  // low two bits, moved up by 17, so 7 adds 0x60000 to the fifth word.
  checkWriters({
      WRITER(insertInitialState()).ofLength(256),
      WRITER(setPsShader(kValues), 0xC0047600, 8, 1, 2, 3, 4, 0xC0026900, 0x1C4, 5, 6, 0xC0026900,
             0x1B3, 7, 8, 0xC0016900, 0x1B6, 9, 0xC0016900, 0x1B8, 10, 0xC0016900, 0x203, 11,
             0xC0016900, 0x8F, 12)
          .ofLength(40),
      WRITER(setPsShader(nullptr), 0xC0047600, 8, 0, 0, 0, 0, 0xC0026900).ofLength(40),
      WRITER(updatePsShader(kValues), 0xC0047600, 8, 1, 2, 3, 4, 0xC0201000).ofLength(40),
      WRITER(updatePsShader(nullptr), 0xC0047600, 8, 0, 0, 0, 0).ofLength(40),
      WRITER(setVsShader(kVertexShader, 0), 0xC0047600, 0x48, 1, 2, kOnes, 4, 0xC0016900, 0x1B1, 5,
             0xC0016900, 0x1C3, 6, 0xC0016900, 0x207, 7)
          .ofLength(29),
      WRITER(updateVsShader(kVertexShader, 0x80), 0xC0047600, 0x48, 1, 2, 0xFCFFFCBF, 4, 0xC0151000)
          .ofLength(29),
      WRITER(setPsShaderVariant(kValues))
          .ofLength(40)
          .calls("driverWritePsSetupVariant", {1, 2, 3, 4}),
      WRITER(setVsShaderVariant(kValues, 9))
          .ofLength(29)
          .calls("driverWriteVsSetupVariant", {1, 2, 3, 4, 9}),
      WRITER(setEsShader(kValues, 9)).ofLength(20).calls("driverWriteEsSetup", {1, 2, 3, 4, 9}),
      WRITER(setLsShader(kValues, 9)).ofLength(23).calls("driverWriteLsSetup", {1, 2, 3, 4, 9}),
      WRITER(setHsShader(kValues, &kConfig))
          .ofLength(30)
          .calls("driverWriteHsSetup", {1, 2, 3, 4, 5, 6, 7, 99}),
      WRITER(setHsShaderVariant(kValues, &kConfig))
          .ofLength(30)
          .calls("driverWriteHsSetupVariant", {1, 2, 3, 4, 5, 6, 7, 99}),
      WRITER(setHsShaderWithDistributionMode(kValues, &kConfig, 7))
          .ofLength(30)
          .calls("driverWriteHsSetup", {1, 2, 3, 4, 0x60005, 6, 7, 99}),
      WRITER(setGsShader(kValues)).ofLength(29).calls("driverWriteGsSetup", {1, 2, 3, 4}),
      WRITER(setGsShaderVariant(kValues))
          .ofLength(29)
          .calls("driverWriteGsSetupVariant", {1, 2, 3, 4}),
  });
}

// These writers delegate to the driver, so the table checks the space taken and the arguments
// passed on. The order can change on the way: driverControl3D(1, 2, 3) reaches the driver as 1, 3,
// 2.
TEST(DrawWriters, TheDriversOwnPackets) {
  constexpr uint64_t kFlags = 0x60000000;
  // The marker blocks are 64 dwords whatever they carry, and the dwords that they don't fill keep
  // the buffer's poison.
  checkWriters({
      WRITER(driverDraw7A(1)).ofLength(7).calls("driverWriteDraw7A", {1, 0}),
      WRITER(driverDraw7AWithModifier(1, 3)).ofLength(7).calls("driverWriteDraw7A", {1, kFlags}),
      WRITER(driverDraw7B()).ofLength(7).calls("driverWriteDraw7B", {0}),
      WRITER(driverDraw7BWithModifier(3)).ofLength(7).calls("driverWriteDraw7B", {kFlags}),
      WRITER(driverDraw9A(1, 2)).ofLength(9).calls("driverWriteDraw9A", {1, 2, 0}),
      WRITER(driverDraw9AWithModifier(1, 2, 3))
          .ofLength(9)
          .calls("driverWriteDraw9A", {1, 2, kFlags}),
      WRITER(driverDraw9B(1, 2, 3, 4)).ofLength(9).calls("driverWriteDraw9B", {1, 2, 3, 4, 0}),
      WRITER(driverDraw9BWithModifier(0, 0, 0, 0, 3))
          .ofLength(9)
          .calls("driverWriteDraw9B", {0, 0, 0, 0, kFlags}),
      WRITER(driverDraw9C(1, 2, 3, 4)).ofLength(9).calls("driverWriteDraw9C", {1, 2, 3, 4, 0}),
      WRITER(driverDraw9CWithModifier(0, 0, 0, 0, 3))
          .ofLength(9)
          .calls("driverWriteDraw9C", {0, 0, 0, 0, kFlags}),
      WRITER(driverDraw13(1, 2, kAddress, 4))
          .ofLength(13)
          .calls("driverWriteDraw13", {1, 2, kAddress, 4, 0}),
      WRITER(driverDraw13WithModifier(0, 0, 0, kAddress, 3))
          .ofLength(13)
          .calls("driverWriteDraw13", {0, 0, 0, kAddress, kFlags}),
      WRITER(driverDraw16A(1, 2, kAddress, 4, 5, 6))
          .ofLength(16)
          .calls("driverWriteDraw16A", {1, 2, kAddress, 4, 5, 6, 0}),
      WRITER(driverDraw16AWithModifier(0, 0, 0, 0, 0, 0, 3))
          .ofLength(16)
          .calls("driverWriteDraw16A", {0, 0, 0, 0, 0, 0, kFlags}),
      WRITER(driverDraw16B(1, 2, kAddress, 4, 5, 6))
          .ofLength(16)
          .calls("driverWriteDraw16B", {1, 2, kAddress, 4, 5, 6, 0}),
      WRITER(driverDraw16BWithModifier(0, 0, 0, 0, 0, 0, 3))
          .ofLength(16)
          .calls("driverWriteDraw16B", {0, 0, 0, 0, 0, 0, kFlags}),
      WRITER(insertDriverStateBlock())
          .ofLength(8)
          .reserves(256)
          .calls("driverWriteStateBlock", {256}),
      WRITER(driverState3()).ofLength(3).calls("driverWriteState3"),
      WRITER(driverControl3A(1, 2)).ofLength(3).calls("driverWriteControl3", {1, 2, 0}),
      WRITER(driverControl3B(1)).ofLength(3).calls("driverWriteControl3", {1, 0, 0}),
      WRITER(driverControl3C(1, 2)).ofLength(3).calls("driverWriteControl3", {1, 2, 0}),
      WRITER(driverControl3D(1, 2, 3)).ofLength(3).calls("driverWriteControl3", {1, 3, 2}),
      WRITER(driverPacket7(1, 2)).ofLength(7).calls("driverWritePacket7", {1, 2}),

      WRITER(insertMarkerBlock777(), 0xC03E1000, 0x68750777, kPoison).ofLength(64),
      WRITER(insertMarkerBlock778(kAddress, 3), 0xC03E1000, 0x68750778, 0x76543217, 0xFEDCBA98, 3,
             kPoison)
          .ofLength(64),
      WRITER(insertMarkerBlock780(1, 2), 0xC03E1000, 0x68750780, kPoison, kPoison, kPoison, 1, 2,
             kPoison)
          .ofLength(64),
      WRITER(insertMarkerBlock781(1, kAddress, 3, 4), 0xC03E1000, 0x68750781, 0x76543217,
             0xFEDCBA98, 3, 1, 4, kPoison)
          .ofLength(64),
  });

  // The state block is told how much room is left, not a fixed size: 256 in the table, 1000 here.
  PoisonedBuffer<Role> roomy(1000);
  roomy.insertDriverStateBlock();
  EXPECT_THAT(host::takeUnmodelledDriverCalls().at(0).arguments, ElementsAre(1000));
}

TEST(DrawWriters, AFailedDriverCallLeavesTheCursorExceptInTwoWriters) {
  PoisonedBuffer<Role> commands;
  // Makes one named driver call fail, rewinds the cursor, runs the writer and returns how many
  // dwords the cursor moved.
  const auto advanceOf = [&](const char* operation, auto write) {
    const host::CallFault fault(std::string("gpu_driver::") + operation, -1);
    commands.cursor = commands.begin;
    write();
    // Without this, a misspelt operation would let the write succeed and the result would mean
    // nothing.
    EXPECT_TRUE(fault.fired()) << operation;
    return commands.cursor - commands.begin;
  };
  EXPECT_EQ(advanceOf("driverWriteIndexedDraw", [&] { commands.drawIndex(3, 8, 0); }), 0);
  EXPECT_EQ(advanceOf("driverWritePushMarker", [&] { commands.pushMarker("a"); }), 0);
  EXPECT_EQ(advanceOf("driverWriteInitialState", [&] { commands.insertInitialState(); }), 0);
  EXPECT_EQ(advanceOf("driverWritePopMarker", [&] { commands.popMarker(); }), 6);
  EXPECT_EQ(advanceOf("driverWritePacket7", [&] { commands.driverPacket7(1, 2); }), 7);
}

TEST(DrawWriters, CachesAndWaits) {
  using enum WaitCompare;
  // A wait on an address up to 0xFFFF has the same form as a register wait; from 0x10000 on, bit 4
  // of the control dword is set. Packets put the reference value before the mask, the reverse of
  // the arguments. Register number 0x1C03F is cut to 16 bits, 0xC03F.
  checkWriters({
      WRITER(prefetchIntoL2(kAddress, kOnes), 0xC0055000, 0x60000000, 0x76543217, 0xFEDCBA98,
             0x3022C, 0, 0x283FFFFF),
      WRITER(acquireMem(1, 2, 0x80000004, kOnes, 0x06000000, false), 0xC0055800, 0x06C58004, 2, 0,
             1, 0, 10),
      WRITER(flushAndInvalidateCaches(0x38, 0x28000000, true), 0xC0055800, 0xA8C40000, 1, 0, 0, 0,
             10),
      WRITER(flushAndInvalidateCaches(0, 0x86000000, false), 0xC0004600, 0x72A, 0xC0055800,
             0x02000000, 1, 0, 0, 0, 10),
      WRITER(waitOnRegister(0x1C03F, 1, kNotEqual, 2), 0xC0053C00, 4, 0xC03F, 0, 2, 1, 10),
      WRITER(waitOnAddress(0xFFFF, 1, kEqual, 2), 0xC0053C00, 3, 0xFFFF, 0, 2, 1, 10),
      WRITER(waitOnAddress(0x10000, 1, kEqual, 2), 0xC0053C00, 0x13, 0x10000, 0, 2, 1, 10),
      WRITER(waitOnAddressGreaterOrEqual(kAddress, 1, 2), 0xC0053C00, 0x115, 0x76543214, 0xBA98, 2,
             1, 10),
      WRITER(pfpSyncMe(), 0xC0004200, 0),
      WRITER(waitSemaphore(kAddress, true), 0xC0013900, 0x76543217, 0xE010BA98),
      WRITER(incrementDeCounter(), 0xC0008500, 0),
  });
}

TEST(DrawWriters, EachEventTypeHasItsIndex) {
  // Expected index for each of the 64 types: 7 for the twelve listed, 4 for three more and 0 for
  // the rest.
  std::vector<uint32_t> indexOf(64, 0);
  for (const int type : {0x06, 0x11, 0x12, 0x16, 0x1C, 0x1D, 0x1F, 0x24, 0x2A, 0x2C, 0x2E, 0x31}) {
    indexOf[type] = 7;
  }
  indexOf[0x07] = indexOf[0x0F] = indexOf[0x10] = 4;
  for (uint32_t type = 0; type < indexOf.size(); ++type) {
    PoisonedBuffer<Role> commands(2);
    commands.writeEvent(EventType{type});
    // The index sits above the type, so type 0x10 gives 0x10 | 4 << 8 = 0x410.
    EXPECT_THAT(commands.written(), ElementsAre(0xC0004600, type | indexOf[type] << 8));
  }
}

TEST(DrawWriters, EventsAndQueries) {
  using enum EventType;
  using enum DataSelect;
  const uint32_t depthBlocks = byMode(0x0007FC00, 0x07FFFC00);
  // End-of-pipe writes align the address to the data: kLow32Bits clears two low bits (0x76543214),
  // kAll64Bits three (0x76543210). An event type keeps six bits, so 0x7F becomes 0x3F. Query op 1
  // writes 8 bytes after its address; 0x1FFFFFFF8 + 8 carries into the high dword, giving 0 and 2.
  checkWriters({
      WRITER(writeEvent(EventType{0x7F}), 0xC0004600, 0x3F),
      WRITER(writeEventWithAddress(QuerySample{0}, kAddress), 0xC0024600, 0x115, 0x76543210, 0x98),
      WRITER(writeEventWithAddress(QuerySample{1}, 8), 0xC0024600, 0x21E, 8, 0),
      WRITER(writeEventWithAddress(QuerySample{2}, 8), 0xC0024600, 0x320, 8, 0),
      WRITER(writeEventWithAddress(QuerySample{3}, 8), 0xC0024600, 0x301, 8, 0),
      WRITER(writeEventWithAddress(QuerySample{4}, 8), 0xC0024600, 0x302, 8, 0),
      WRITER(writeEventWithAddress(QuerySample{5}, 8), 0xC0024600, 0x303, 8, 0),
      WRITER(
          writeEventEop(kCsDone, kOnes, kAddress, kLow32Bits, 0x200000003, kOnes, CachePolicy{7}),
          0xC0044700, 0x0E03F52F, 0x76543214, 0x20010098, 3, 2),
      WRITER(writeEventEopWithInterrupt(kBottomOfPipeTimestamp, 0xEE, kAddress, kAll64Bits, 3, 0,
                                        CachePolicy::kLru),
             0xC0044700, 0x528, 0x76543210, 0x42000098, 3, 0),
      WRITER(writeEventEopInterruptOnly(kCacheFlushTimestamp, 0x78), 0xC0044700, 0x38504, 0,
             0x1000000, 0, 0),
      WRITER(writeEventEosGds(kPsDone, kAddress, 4, 5), 0xC0034800, 0x630, 0x76543214, 0x20000098,
             0x50004),
      WRITER(writeEventEosData(kCsDone, kAddress, 7), 0xC0034802, 0x62F, 0x76543214, 0x40000098, 7),
      WRITER(writeOcclusionQuery(OcclusionQueryOp{0}, kAddress), 0xC0423700, 0x44100500, 0x76543214,
             0xFEDCBA98)
          .ofLength(76),
      WRITER(writeOcclusionQuery(OcclusionQueryOp{1}, 0x1FFFFFFF8), 0xC0024600, 0x138, depthBlocks,
             0, 0xC0024600, 0x139, 0, 2),
      WRITER(writeOcclusionQuery(OcclusionQueryOp{2}, kAddress), 0xC0024600, 0x138, depthBlocks, 0,
             0xC0024600, 0x139, 0x76543210, 0x98),
  });

  // The clear's 64 zero dwords sit in the packet itself, between 4 leading dwords and the 8 of the
  // two events, 76 in all. The comparison starts after the leading ones.
  PoisonedBuffer<Role> query;
  query.writeOcclusionQuery(OcclusionQueryOp::kClearAndBegin, 16);
  std::vector<uint32_t> expected(64, 0);
  expected.insert(expected.end(), {0xC0024600, 0x138, depthBlocks, 0, 0xC0024600, 0x139, 16, 0});
  EXPECT_EQ(std::vector<uint32_t>(query.begin + 4, query.cursor), expected);
}

TEST(DrawWriters, PredicationAndStreamOut) {
  // Or-ing 8 into the address shows that predication clears four low bits, not three. Stream-out
  // buffer numbers keep two bits, 6 becoming 2 and 7 becoming 3 at bit 8, and the high half of the
  // offset is cut to 16 bits, 0x10002 to 2.
  checkWriters({
      WRITER(setPredication(kAddress | 8, true, false), 0xC0012000, 0x76543210, 0x11098),
      WRITER(setPredication(16, false, true), 0xC0012000, 16, 0x10100),
      WRITER(disablePredication(), 0xC0012000, 0, 0),
      WRITER(flushStreamOut(), 0xC0004600, 0x724, 0xC0055800, 0x80C47FC0, kOnes, 0, 0, 0, 10,
             0xC0017900, 0x3F, 0, 0xC0004600, 0x71F, 0xC0053C00, 4, 0xC03F, 0, 0, 1, 10),
      WRITER(updateStreamOutBuffer(6, 0x31, true, kAddress, 0x1000200000003), 0xC0043400, 0x289,
             0x76543217, 0xBA98, 3, 2),
      WRITER(setStreamOutBufferOffset(7, 9), 0xC0043400, 0x300, 0, 0, 9, 0),
      WRITER(setStreamOutDrawOpaque(kAddress, 1, 2), 0xC0016900, 0x2CC, 1, 0xC0016900, 0x2CA, 2,
             0xC0044000, 1, 0x76543217, 0xFEDCBA98, 0xA2CB, 0),
      WRITER(insertPacket8E(0xFFFFFF8000000FC0, 40), 0xC0028E00, 8, 0x3F, 0xBFC02),
  });
}

TEST(DrawWriters, PredicationReachesTheDriverUntilItIsReallyDisabled) {
  // Exactly enough for the predication packet, a draw and a dispatch, so that the later
  // disablePredication() finds no room.
  PoisonedBuffer<Role> commands(3 + 10 + 9);
  commands.setPredication(16, false, false);
  commands.drawIndex(3, 8, 1);
  commands.dispatchWithModifier(1, 1, 1, 1);
  // While predication is on, bit 0 is set in the draw's header, in the flags passed with it (1 <<
  // 29 | 1) and in dword 6 of the dispatch (1 << 3 | 1 = 9).
  EXPECT_EQ(commands.begin[3], 0xC0042701);
  EXPECT_EQ(commands.begin[3 + 7], 0x20000001);
  EXPECT_EQ(commands.begin[13 + 6], 9);

  commands.disablePredication();
  // The flag must outlive a disable that could not be written: the GPU would still be predicating,
  // and later draws have to match.
  EXPECT_EQ(commands.flags, 1) << "there was no room";
  commands.cursor = commands.begin;
  commands.disablePredication();
  EXPECT_EQ(commands.flags, 0);
}

}  // namespace
}  // namespace qev::gpu::test

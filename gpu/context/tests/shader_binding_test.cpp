// Which setup each shader binding writes, and the geometry and tessellation pipeline.

#include <string>

#include "test_context.h"

namespace qev::gpu {
namespace {

using enum ShaderStage;
using enum UsageType;
using testing::ElementsAre;
using testing::IsEmpty;
using Call = host::UnmodelledDriverCall;

// Observes bindings in two ways: as packets in the draw buffer for the vertex and pixel stages,
// and as logged driver calls for the others. Both are emptied when taken, so each check sees what
// happened since the last.
class ShaderBinding : public ContextTest {
 protected:
  // The software GPU has no geometry or tessellation stages, so the driver logs their setups.
  static std::vector<std::string> takeSetupNames() {
    std::vector<std::string> names;
    for (const Call& call : host::takeUnmodelledDriverCalls()) {
      names.push_back(call.name.substr(std::string("driverWrite").size()));
    }
    return names;
  }

  // The values that VGT_GS_MODE was given since the packets were last taken.
  Words takeGsModes() {
    Words modes;
    for (const Words& packet : takeDrawPackets()) {
      // Matches a context-register packet that carries one value for 0x290; a longer packet that
      // merely passes over the register would not be counted.
      if (packet[0] == 0xC0016900 && packet[1] == 0x290) {
        modes.push_back(packet[2]);
      }
    }
    return modes;
  }

  // What the next commit puts into a user-data register, by its offset in a packet.
  Words commitUserData(uint32_t offset) {
    forgetPackets();
    commit();
    for (const Words& packet : takeDrawPackets()) {
      if ((packet[0] & 0xFF00) == 0x7600 && packet[1] == offset) {
        return {packet.begin() + 2, packet.end()};
      }
    }
    return {};
  }

  const ResourceLayout emptyLayout = {};
};

// The companion vertex header goes behind the geometry header's slots. Slots of the companion
// itself have to be appended after it, as AGeometryShaderBringsItsCompanion does.
TestShader<GsStageHeader> makeGs(const VsStageHeader& companion = {}, const Slots& slots = {}) {
  TestShader<GsStageHeader> gs(slots);
  gs.append(companion);
  return gs;
}

TEST_F(ShaderBinding, AVertexShaderIsUpdatedOnlyOverOneWithTheSameState) {
  TestShader<VsStageHeader> first;
  TestShader<VsStageHeader> alike;
  TestShader<VsStageHeader> unlike;
  // The program registers may differ between two shaders with the same state, whereas
  // paClVsOutCntl below counts as state and forces a full setup.
  alike.header.registers.program = {1, 2, 3, 4};
  unlike.header.registers.paClVsOutCntl = 1;
  const auto* fetchShader = reinterpret_cast<const void*>(0x123456700);

  bind(first);
  engine.setVertexShader(&alike.header, 0x80, fetchShader, &emptyLayout);
  bind(unlike);
  // Unbinding writes nothing, not even the fetch shader's address, but it makes the next binding
  // of the same shader a full setup again.
  engine.setVertexShader(nullptr, 0, fetchShader, nullptr);
  bind(unlike);
  EXPECT_EQ(takeDrawPackets(), writtenBy([&](DrawCommandBuffer& out) {
              out.setVsShader(&first.header.registers, 0);
              out.updateVsShader(&alike.header.registers, 0x80);
              out.setPointerInUserData(kVertex, 0, 0x123456700);
              out.setVsShader(&unlike.header.registers, 0);
              out.setVsShader(&unlike.header.registers, 0);
            }));

  reset();
  bind(unlike);
  // Opcode 0x69 sets context registers. After a reset the state bound before no longer counts, so
  // they are written again for the same shader.
  EXPECT_THAT(opcodesOf(takeDrawPackets()), testing::Contains(0x69));
}

TEST_F(ShaderBinding, UnbindingThePixelStageTurnsItOff) {
  TestShader<PsStageHeader> first;
  TestShader<PsStageHeader> unlike;
  unlike.header.registers.cbShaderMask = 0xF;

  // Unlike the vertex stage, a null pixel shader writes packets of its own. It also counts as a
  // state: the first null needs the full setup, a second in a row just an update.
  engine.setPixelShader(nullptr, nullptr);
  bind(first);
  bind(first);
  bind(unlike);
  engine.setPixelShader(nullptr, nullptr);
  engine.setPixelShader(nullptr, nullptr);
  bind(unlike);
  EXPECT_EQ(takeDrawPackets(), writtenBy([&](DrawCommandBuffer& out) {
              out.setPsShader(nullptr);
              out.setPsShader(&first.header.registers);
              out.updatePsShader(&first.header.registers);
              out.setPsShader(&unlike.header.registers);
              out.setPsShader(nullptr);
              out.updatePsShader(nullptr);
              out.setPsShader(&unlike.header.registers);
            }));
}

TEST_F(ShaderBinding, TheHullVariantNeedsTheSameStateConfigurationAndMode) {
  TestShader<HsStageHeader> hs;
  TestShader<HsStageHeader> unlike;
  unlike.header.registers.further[1] = 1;

  // A variant needs the same shader state, the same configuration and the same distribution mode
  // as the binding before. Leaving the mode out after it was set to 2 is also a change, and
  // unbinding logs nothing.
  engine.setHsShader(&hs.header, 7, &emptyLayout);
  engine.setHsShader(&hs.header, 7, &emptyLayout);
  engine.setHsShader(&hs.header, 8, &emptyLayout);
  engine.setHsShaderWithDistributionMode(&hs.header, 8, 2, &emptyLayout);
  engine.setHsShaderWithDistributionMode(&hs.header, 8, 2, &emptyLayout);
  engine.setHsShader(&hs.header, 8, &emptyLayout);
  engine.setHsShader(&unlike.header, 8, &emptyLayout);
  engine.setHsShader(nullptr, 8, nullptr);
  engine.setHsShader(&unlike.header, 8, &emptyLayout);
  EXPECT_THAT(takeSetupNames(), ElementsAre("HsSetup", "HsSetupVariant", "HsSetup", "HsSetup",
                                            "HsSetupVariant", "HsSetup", "HsSetup", "HsSetup"));
}

TEST_F(ShaderBinding, TessellationSizesTheLdsOnCopiesOfTheRegisters) {
  TestShader<LsStageHeader> ls({use(kUserWord, 3)});
  ls.header.controlPointBytes = 100;
  TestShader<HsStageHeader> hs({use(kConstantBuffer, 4, 19)});
  // A patch takes 3 * 100 bytes of inputs, 4 * 50 of outputs and 2 * 16 more, 532 in all. A
  // granule is 512 bytes, so ten patches need 5320 / 512, rounded up to 11.
  hs.header.info = {3, 50, 2, 4, /*threadsPerPatch=*/5, 0, 0};
  constexpr uint32_t kConfig = 10 | 3 << 8 | 5 << 14;

  // Ten patches of 532 bytes take 11 granules; their inputs alone, 300 bytes each, take 6.
  context.setLsHsShaders(&ls.header, 0x40, nullptr, &hs.header, 10);
  EXPECT_THAT(host::takeUnmodelledDriverCalls(),
              ElementsAre(Call{"driverWriteLsSetup", {0, 0, 0, 11 << 7, 0x40}},
                          Call{"driverWriteHsSetup", {0, 0, 0, 0, 0, 0, 0, kConfig}}));
  // With this bit set, the inputs alone count towards the LDS size. The result is 6 << 7 and holds
  // nothing of the 11 from before, because the size goes into a copy of the local registers.
  hs.header.registers.program.rsrc2 = 0x80;
  context.setLsHsShadersWithOverride(&ls.header, 0, nullptr, &hs.header, 10, 3);
  EXPECT_THAT(host::takeUnmodelledDriverCalls(),
              ElementsAre(Call{"driverWriteLsSetup", {0, 0, 0, 6 << 7, 0}},
                          Call{"driverWriteHsSetup", {0, 0, 0, 0x80, 3 << 17, 0, 0, kConfig}}));

  // The same with the layouts prepared beforehand.
  const ResourceLayout* lsLayout = engine.prepareLayout(kLocal, &ls.header);
  const ResourceLayout* hsLayout = engine.prepareLayout(kHull, &hs.header);
  hs.header.registers.program.rsrc2 = 0;
  context.setLsHsShadersWithTables(&ls.header, 0x40, nullptr, lsLayout, &hs.header, 10, hsLayout);
  EXPECT_THAT(host::takeUnmodelledDriverCalls(),
              ElementsAre(Call{"driverWriteLsSetup", {0, 0, 0, 11 << 7, 0x40}},
                          Call{"driverWriteHsSetup", {0, 0, 0, 0, 0, 0, 0, kConfig}}));
  hs.header.registers.program.rsrc2 = 0x80;
  context.setLsHsShadersWithTablesAndOverride(&ls.header, 0, nullptr, lsLayout, &hs.header, 10,
                                              hsLayout, 3);
  EXPECT_THAT(host::takeUnmodelledDriverCalls(),
              ElementsAre(Call{"driverWriteLsSetup", {0, 0, 0, 6 << 7, 0}},
                          Call{"driverWriteHsSetup", {0, 0, 0, 0x80, 3 << 17, 0, 0, kConfig}}));

  // 0x45 switches on the local and hull stages, whose user data starts at offsets 0x14C and 0x10C.
  // The constant buffer sits at hull register 4, hence 0x110, and the user word at local register
  // 3, hence 0x14F.
  engine.activeStages = 0x45;
  context.setTessellationDataConstantBuffer(0x4400, kVertex);
  Buffer constants;
  constants.initAsConstantBuffer(0x4400, 36);
  EXPECT_EQ(commitUserData(0x110), wordsOf(constants));
  engine.updateStageUserWord(kLocal, 0, 9);
  EXPECT_THAT(commitUserData(0x14F), ElementsAre(9));

  // Without a hull shader the pair is unbound as a whole: the local shader goes too, although its
  // header is given.
  context.setLsHsShaders(&ls.header, 0, nullptr, nullptr, 10);
  EXPECT_EQ(engine.getShader(kLocal), nullptr);
  EXPECT_EQ(engine.getShader(kHull), nullptr);
  EXPECT_THAT(takeSetupNames(), IsEmpty());
}

TEST_F(ShaderBinding, AnExportShaderKeepsItsLdsSizeUnlessGivenOne) {
  TestShader<EsStageHeader> es;
  es.header.registers.rsrc2 = 5 << 20 | 2;
  // The 9 replaces the size from bit 20 up and leaves the low bits alone. With 0 the shader's own
  // 5 applies, still intact because the first call changed a copy.
  engine.setEsShader(&es.header, 9, 0x40, nullptr, &emptyLayout);
  engine.setEsShader(&es.header, 0, 0, nullptr, &emptyLayout);
  EXPECT_THAT(host::takeUnmodelledDriverCalls(),
              ElementsAre(Call{"driverWriteEsSetup", {0, 0, 0, 9 << 20 | 2, 0x40}},
                          Call{"driverWriteEsSetup", {0, 0, 0, 5 << 20 | 2, 0}}));
}

TEST_F(ShaderBinding, AGeometryShaderBringsItsCompanion) {
  VsStageHeader companion = {};
  // The companion declares one slot, and the slot appended last belongs to it. Its register 5 lies
  // at vertex offset 0x51, where the pair 1, 2 arrives packed as 0x10002.
  StageHeaderCommon::NumInputUsageSlots::set(companion.common.sizeAndSlots, 1);
  auto gs = makeGs(companion, {use(kUserWord, 0)});
  gs.append(use(kUserPairA, 5));
  companion.registers.spiVsOutConfig = 1;
  const auto unlike = makeGs(companion);

  context.setGsShader(&gs.header);
  engine.setStageUserPairA(kVertex, 1, 2);
  EXPECT_THAT(commitUserData(0x51), ElementsAre(0x10002));
  context.setGsShader(&gs.header);
  context.setGsShader(&unlike.header);
  context.setGsShader(nullptr);
  context.setGsShader(&unlike.header);
  EXPECT_THAT(takeSetupNames(), ElementsAre("GsSetup", "GsSetupVariant", "GsSetup", "GsSetup"));
}

TEST_F(ShaderBinding, TheOwnLayoutIsBuiltAfterABindingWithAnother) {
  const auto gs = makeGs({}, {use(kUserWord, 2)});
  engine.activeStages = 0xB0;
  engine.updateStageUserWord(kGeometry, 0, 5);
  // The empty layout has no place for the user word, so it is not written. Binding the same header
  // again must still replace that layout with its own, which puts the waiting 5 into register 2.
  context.setGsShaderWithTable(&gs.header, &emptyLayout);
  EXPECT_THAT(commitUserData(0x8E), IsEmpty());
  context.setGsShader(&gs.header);
  EXPECT_THAT(commitUserData(0x8E), ElementsAre(5));
}

TEST_F(ShaderBinding, TheCutModeIsStatedOrFollowsFromTheOutputSize) {
  // The size is dwords per vertex times vertices: up to 128 gives mode 3, up to 256 mode 2, up to
  // 512 mode 1, and more gives 0. So 3 * 43 = 129 just misses mode 3. Nonzero low bits in
  // geometryMode override this, as 0x22 does; 0x20 does not.
  const struct {
    uint8_t geometryMode;
    uint32_t vertexDwords, vertices, cutMode;
  } cases[] = {{0, 8, 16, 3}, {0, 3, 43, 2}, {0, 8, 32, 2},    {0, 1, 257, 1},
               {0, 8, 64, 1}, {0, 9, 57, 0}, {0x22, 9, 57, 2}, {0x20, 1, 1, 3}};
  for (const auto& test : cases) {
    VsStageHeader companion = {};
    companion.geometryMode = test.geometryMode;
    auto gs = makeGs(companion);
    // The streams' sizes add up. One dword sits in the fourth stream, so counting the first alone
    // would come out one short.
    gs.header.streamVertexDwords = {test.vertexDwords - 1, 0, 0, 1};
    // The vertex count fills the low eleven bits; the ones above must not leak into it.
    gs.header.shape = 0xFFFFF800 | test.vertices;
    reset();
    context.setGsShader(&gs.header);
    EXPECT_THAT(takeGsModes(), ElementsAre(0x180003 | test.cutMode << 4)) << test.vertices;
  }
}

TEST_F(ShaderBinding, TheOnChipModeIsWrittenWheneverItIsNotInForce) {
  constexpr uint32_t kOnChip = 0x600033;
  auto gs = makeGs({}, {use(kEsGsRingBytes, 1), use(kEsGsRingBytes, 16)});
  gs.header.shape = 2 << 11;  // Triangles.
  // Nothing is written while the same on-chip mode is in force. A new primitive count, an ordinary
  // binding in between or a reset makes the mode pass through 0 first. After an unbinding, which
  // has written the 0 itself, the mode alone is enough.
  const auto modesForOnChip = [&](uint32_t primitives) {
    forgetPackets();
    context.setGsShaderOnChip(&gs.header, primitives);
    return takeGsModes();
  };

  EXPECT_THAT(modesForOnChip(10), ElementsAre(kOnChip));
  EXPECT_THAT(modesForOnChip(10), IsEmpty());
  EXPECT_THAT(modesForOnChip(20), ElementsAre(0, kOnChip));
  context.setGsShader(&gs.header);
  EXPECT_THAT(modesForOnChip(20), ElementsAre(0, kOnChip));
  context.setGsShaderOnChip(nullptr, 20);
  EXPECT_THAT(takeGsModes(), ElementsAre(0));
  EXPECT_THAT(modesForOnChip(20), ElementsAre(kOnChip));
  reset();
  EXPECT_THAT(modesForOnChip(20), ElementsAre(0, kOnChip));

  engine.activeStages = 0xB0;
  context.setEsGsRingItemSize(7);
  // Twenty triangles have 60 vertices, each with 7 dwords of 4 bytes, which makes 1680 bytes. The
  // primitive count comes from the last on-chip binding.
  EXPECT_THAT(commitUserData(0x8D), ElementsAre(60 * 7 * 4));
  // The second slot names register 16, behind the sixteen user-data registers, so its value goes
  // into the first entry of the extended table.
  EXPECT_EQ(engine.stages[kGeometry].extendedTable[0], 60 * 7 * 4);
}

TEST_F(ShaderBinding, TheRingsTakeTheirPlacesInTheGlobalTable) {
  const host::GpuMemory table(12 * sizeof(Buffer));
  const uint32_t sizes[] = {4, 8, 12, 16};
  engine.setGlobalResourceTableAddress(gpuAddress(table.data()));
  context.setEsGsRingBuffer(0x10000, 0x1000, 6);
  context.setGsVsRingBuffers(0x20000, 0x2000, sizes, 3);
  context.setTessellationFactorBuffer(0x30000);
  // The item sizes are the only packets at this point. The descriptors are checked after the
  // commit and the run.
  EXPECT_EQ(takeDrawPackets(), writtenBy([&](DrawCommandBuffer& out) {
              out.setEsGsRingItemSize(6);
              out.setGsVsRingSizes(sizes, 3);
            }));
  commit();
  run();

  // Entries 0, 1, 10 and 11 stay zero, which shows that no ring strays beyond its own place.
  std::array<Buffer, 12> expected = {};
  expected[2].initAsEsGsWriteBuffer(0x10000, 0x1000);
  expected[3].initAsEsGsReadBuffer(0x10000, 0x1000);
  for (uint32_t stream = 0; stream < 4; ++stream) {
    expected[4 + stream].initAsGsVsWriteBuffer(0x20000, stream, sizes, 3);
  }
  expected[8].initAsGsVsReadBuffer(0x20000, 0x2000);
  expected[9].initAsTessFactorBuffer(0x30000, 0x20000);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table.as<Buffer>()[i].words, expected[i].words) << i;
  }
}

TEST_F(ShaderBinding, OffsetsGoToTheFirstStageThatFetchesVertices) {
  EXPECT_FALSE(engine.isVertexOrInstanceOffsetEnabled());
  TestShader<VsStageHeader> vs;
  TestShader<LsStageHeader> ls;
  TestShader<EsStageHeader> es;
  // A zero in fetchControl means that the shader takes no such offset: the local one wants a
  // vertex offset in register 6, the export one an instance offset in register 7.
  vs.header.fetchControl = 0x54;
  ls.header.fetchControl = 0x06;
  es.header.fetchControl = 0x70;
  bind(vs);
  engine.setLsShader(&ls.header, 0, nullptr, &emptyLayout);
  engine.setEsShader(&es.header, 0, 0, nullptr, &emptyLayout);

  const std::vector<Words> toLocal = {{0xC0017600, 0x152, 11}};
  // The local stage comes first wherever it is on, then the export stage, then the vertex stage.
  // With 0x1B0 no packet is expected, although an export shader with an offset register is bound.
  const std::pair<uint32_t, std::vector<Words>> cases[] = {
      {0, {{0xC0017600, 0x50, 11}, {0xC0017600, 0x51, 22}}},
      {0xB0, {{0xC0017600, 0xD3, 22}}},
      {0x45, toLocal},
      {0xAD, toLocal},
      {0x145, toLocal},
      {0x1AD, toLocal},
      {0x1B0, {}}};
  for (const auto& [stages, packets] : cases) {
    engine.activeStages = stages;
    forgetPackets();
    engine.setVertexAndInstanceOffset(11, 22);
    EXPECT_EQ(takeDrawPackets(), packets) << stages;
    EXPECT_EQ(engine.isVertexOrInstanceOffsetEnabled(), !packets.empty()) << stages;
  }
}

}  // namespace
}  // namespace qev::gpu

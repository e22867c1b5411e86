// What it costs to have the engine track the bindings, beyond writing the user data oneself.

#include <vector>

#include "comparison.h"
#include "qev/gpu/graphics_context.h"

namespace qev::gpu {
namespace {

constexpr size_t kDraws = 1024;
constexpr uint32_t kRingEntries = 16;
// Each draw may take 128 dwords on average: 512 KiB are 131072 dwords, shared by 1024 draws.
constexpr uint32_t kBufferBytes = 512 * 1024;
constexpr ShaderStage kStage = ShaderStage::kPixel;

struct Material {
  Texture texture;
  Sampler sampler;
  Buffer constants;
};

constexpr InputUsageSlot slotFor(UsageType type, uint8_t reg, uint8_t flags = 0) {
  return {static_cast<uint8_t>(type), 0, reg, flags};
}

// The engine is given only the header's address, so the slots have to follow the header in memory.
// Their registers leave no gap: the texture takes 0 to 7, the sampler 8 to 11 and the constant
// buffer 12 to 15, just where writeDirectly puts them.
struct PixelShader {
  PsStageHeader header = {{StageHeaderCommon::NumInputUsageSlots::encode(3), 0, 0}, {}, 0, {}};
  InputUsageSlot slots[3] = {slotFor(UsageType::kResource, 0, InputUsageSlot::kEightRegisters),
                             slotFor(UsageType::kSampler, 8),
                             slotFor(UsageType::kConstantBuffer, 12)};
};

constexpr PixelShader kShader;

void bindAndCommit(GraphicsContext& context, const std::vector<Material>& materials) {
  ConstantUpdateEngine& engine = context.engine;
  context.reset();
  engine.setPixelShader(&kShader.header, engine.prepareLayout(kStage, &kShader.header));
  for (const Material& material : materials) {
    engine.setTexture(kStage, 0, &material.texture);
    engine.setSampler(kStage, 0, &material.sampler);
    engine.setConstantBuffer(kStage, 0, &material.constants);
    // Has to come after the bindings and before the draw, as it commits what they changed;
    // postDraw then counts the draw if anything was dumped.
    engine.preDraw();
    context.drawIndex(6, 0, 0);
    engine.postDraw();
  }
}

void writeDirectly(GraphicsContext& context, const std::vector<Material>& materials) {
  context.resetCommandBuffers();
  context.setPsShader(&kShader.header.registers);
  for (const Material& material : materials) {
    context.setUserDataRegion(kStage, 0, material.texture.words.data(), 8);
    context.setUserDataRegion(kStage, 8, material.sampler.words.data(), 4);
    context.setUserDataRegion(kStage, 12, material.constants.words.data(), 4);
    context.drawIndex(6, 0, 0);
  }
}

template <auto kRecord>
void run(benchmark::State& state) {
  std::vector<Material> materials(kDraws);
  for (uint32_t i = 0; i < kDraws; ++i) {
    // The first word differs from draw to draw, so no binding repeats the one before.
    materials[i] = {{{i, 1, 2, 3, 4, 5, 6, 7}}, {{i, 8, 9, 10}}, {{i, 11, 12, 13}}};
  }
  std::vector<std::byte> heap(ConstantUpdateEngine::computeHeapSize(kRingEntries));
  std::vector<uint32_t> draws(kBufferBytes / 4);
  std::vector<uint32_t> constants(kBufferBytes / 4);
  GraphicsContext context{};
  context.init(heap.data(), kRingEntries, draws.data(), kBufferBytes, constants.data(),
               kBufferBytes);
  // Must follow init, because initRings turns prefetching on. Left on, prepareStage would add a
  // prefetch to the draw buffer that writeDirectly does not write, and the comparison below would
  // fail.
  context.engine.prefetchShaders = false;
  for (auto _ : state) {
    kRecord(context, materials);
    benchmark::ClobberMemory();
  }

  // A copy is needed, since writeDirectly records into the same buffer again. Only the draw buffer
  // is compared, not the constant buffer.
  const std::vector<uint32_t> recorded(context.begin, context.cursor);
  writeDirectly(context, materials);
  if (recorded != std::vector<uint32_t>(context.begin, context.cursor)) {
    state.SkipWithError("the two sides write different dwords");
  }
}

const bool registered =
    bench::compare("gpu/bind-and-commit-vs-direct", 0.33, run<bindAndCommit>, run<writeDirectly>);

}  // namespace
}  // namespace qev::gpu

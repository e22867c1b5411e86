// What the writers cost beyond the stores that they end in.

#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "comparison.h"
#include "qev/gpu/draw_command_buffer.h"

namespace qev::gpu {
namespace {

constexpr size_t kDraws = 64;
// The exact sum of what storeDwords() writes for a draw: 12 + 8 + 8 for the resources, 4 + 3 for
// the vertex data and 3 + 3 + 4 + 3 + 4 + 4 for the state. Changing a packet on either side means
// changing this too.
constexpr size_t kDwordsPerDraw = 56;

// What changes from one draw to the next.
struct Material {
  // The fields fill 104 bytes without padding, which lets makeMaterials() build a value from 26
  // plain dwords.
  uint32_t texture[8], sampler[4], constants[4];
  uint64_t vertexBuffers;
  uint32_t instanceOffset, blend, depth, stencil, targetMask, right, bottom, stepRate;
};

std::vector<Material> makeMaterials() {
  std::vector<Material> materials(kDraws);
  // The fixed seed gives both contestants, and the expected result, identical materials. The
  // arithmetic wraps modulo 2^32, as unsigned arithmetic is defined to do.
  uint32_t seed = 1;
  for (Material& material : materials) {
    std::array<uint32_t, sizeof(Material) / 4> words;
    for (uint32_t& word : words) {
      word = seed = seed * 1664525 + 1013904223;
    }
    material = std::bit_cast<Material>(words);
  }
  return materials;
}

void writePackets(const std::vector<Material>& materials, std::vector<uint32_t>& memory) {
  DrawCommandBuffer commands = {};
  // Without a callback the buffer refuses to grow, so its 64 * 56 dwords have to suffice for all
  // draws.
  commands.init(memory.data(), 4 * memory.size(), nullptr, nullptr);
  for (const Material& material : materials) {
    commands.setTextureInUserData(ShaderStage::kPixel, 0, material.texture);
    commands.setSamplerInUserData(ShaderStage::kPixel, 8, material.sampler);
    commands.setBufferInUserData(ShaderStage::kPixel, 12, material.constants);
    commands.setPointerInUserData(ShaderStage::kVertex, 2, material.vertexBuffers);
    commands.setUserData(ShaderStage::kVertex, 4, material.instanceOffset);
    commands.setBlendControl(0, material.blend);
    commands.setDepthStencilControl(material.depth);
    commands.setStencil(material.stencil);
    commands.setRenderTargetMask(material.targetMask);
    commands.setScreenScissor(0, 0, material.right, material.bottom);
    commands.setInstanceStepRates(material.stepRate, 1);
  }
}

// Each value is cut to 32 bits, so a 64-bit address passed whole stores its low half. The comma
// fold keeps the dwords in argument order.
template <typename... Values>
uint32_t* store(uint32_t* next, Values... values) {
  ((*next++ = static_cast<uint32_t>(values)), ...);
  return next;
}

void storeDwords(const std::vector<Material>& materials, std::vector<uint32_t>& memory) {
  uint32_t* next = memory.data();
  for (const Material& material : materials) {
    next = store(next, 0xC0001000, 0x68750005, 0xC0087600, 0x0C);
    std::memcpy(next, material.texture, sizeof(material.texture));
    next = store(next + 8, 0xC0001000, 0x68750006, 0xC0047600, 0x14);
    std::memcpy(next, material.sampler, sizeof(material.sampler));
    next = store(next + 4, 0xC0001000, 0x68750004, 0xC0047600, 0x18);
    std::memcpy(next, material.constants, sizeof(material.constants));
    next = store(next + 4, 0xC0027600, 0x4E, material.vertexBuffers, material.vertexBuffers >> 32);
    next = store(next, 0xC0017600, 0x50, material.instanceOffset);
    // The material is random, so the bits that the writer does not let through must be cleared
    // here too, or the comparison in run() would fail.
    next = store(next, 0xC0016900, 0x1E0, material.blend & 0xFFFF1FFF);
    next = store(next, 0xC0016900, 0x200, material.depth & 0xC07007FF);
    next = store(next, 0xC0026900, 0x10C, material.stencil, material.stencil);
    next = store(next, 0xC0016900, 0x8E, material.targetMask);
    // The shift pushes the upper half of the random bottom edge out of the dword, while the right
    // edge needs an explicit mask to 16 bits.
    next = store(next, 0xC0026900, 0x0C, 0, (material.right & 0xFFFF) | material.bottom << 16);
    next = store(next, 0xC0026900, 0x2A8, material.stepRate, 1);
  }
}

template <auto kWrite>
void run(benchmark::State& state) {
  const std::vector<Material> materials = makeMaterials();
  std::vector<uint32_t> memory(kDraws * kDwordsPerDraw);
  for (auto _ : state) {
    kWrite(materials, memory);
    // These two keep the compiler from dropping stores whose results the loop itself does not
    // read.
    benchmark::DoNotOptimize(memory.data());
    benchmark::ClobberMemory();
  }

  // Checked after the timed loop, so the comparison does not count towards the measurement. Memory
  // then holds the output of the last iteration.
  std::vector<uint32_t> expected(memory.size());
  storeDwords(materials, expected);
  if (memory != expected) {
    state.SkipWithError("the two sides write different dwords");
  }
}

// Initialising this constant is what makes the call that registers the pair.
const bool registered =
    bench::compare("gpu/packets-vs-stores", 0.5, run<writePackets>, run<storeDwords>);

}  // namespace
}  // namespace qev::gpu

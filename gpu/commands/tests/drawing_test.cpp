// Triangles that the packet writers describe and the software GPU draws.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "qev/gpu/buffer.h"
#include "qev/gpu/driver.h"
#include "qev/gpu/render_target.h"
#include "qev/gpu/screen_viewport.h"
#include "qev/gpu/shader_binary.h"
#include "qev/host/gpu.h"
#include "qev/host/kernel.h"
#include "qev/host/tiled_surface.h"

namespace qev::gpu {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const std::vector<uint32_t> kVertexCode = {
#include "plain_vertex.inc"
};
const std::vector<uint32_t> kPixelCode = {
#include "plain_pixel.inc"
};

constexpr uint32_t kSide = 8;
using Color = std::array<float, 4>;
using Pixel = std::array<uint8_t, 4>;

struct Vertex {
  std::array<float, 4> position;
  Color color;
};

// At a point of the target, in pixels.
Vertex at(float x, float y, Color color, float w = 1) {
  // Inverts the viewport mapping: x = 0 becomes -1 and x = 8 becomes 1, while y = 0 becomes 1
  // because y points down. Multiplying by w cancels the perspective divide, so the vertex lands on
  // the same point for whatever w.
  return {{(x * 2 / kSide - 1) * w, (1 - y * 2 / kSide) * w, 0, w}, color};
}

// An 8-bit channel stores letter / 255 as the letter's own code, which rows() reads back as text.
Vertex at(float x, float y, char letter) { return at(x, y, {letter / 255.0f, 0, 0, 0}); }

// Draws into a linear 8 by 8 target and compares the pixels with letter pictures. begin() starts a
// command buffer with the complete state, a test may then change state, and draw() adds the
// vertices, submits and waits. A second draw needs begin() again, since draw() doesn't rewind the
// buffer.
class Drawing : public testing::Test {
 protected:
  Drawing() {
    const RenderTargetSpec spec = {
        .width = kSide,
        .height = kSide,
        .format = DataFormat::buildWithDefaultSwizzle(SurfaceFormat::k8_8_8_8, ChannelType::kUnorm),
        .tileMode = TileMode::kLinearGeneral};
    EXPECT_EQ(target.init(&spec), 0);
    // The base is given in units of 256 bytes.
    target.setBaseAddress256(gpuAddress(pixels.data()) >> 8);
    std::ranges::fill(pixels.as<char>(), '.');
    std::ranges::copy(kVertexCode, vertexCode.as<uint32_t>().begin());
    std::ranges::copy(kPixelCode, pixelCode.as<uint32_t>().begin());
    begin();
  }

  // Leaves the pixels and the shader code as they are, so earlier drawings and code changes carry
  // over.
  void begin() {
    // The four user registers hold the vertex buffer's descriptor, which draw() puts in slot 0.
    VsStageRegisters vertexStage = {{0, 0, 0, /*four user registers*/ 4 << 1}, 0, 4, 0};
    PsStageRegisters pixelStage = {{}, 0, 4, 2, 2, 1, 0, 0, 0xF};
    vertexStage.program.setAddress(gpuAddress(vertexCode.data()));
    pixelStage.program.setAddress(gpuAddress(pixelCode.data()));
    const uint32_t firstParameter = 0;

    commands.init(commandMemory.data(), commandMemory.size(), nullptr, nullptr);
    commands.insertInitialState();
    commands.setRenderTargetRegisters(0, &target);
    setupScreenViewport(&commands, 0, 0, kSide, kSide, 0.5f, 0.5f);
    commands.setVsShader(&vertexStage, 0);
    commands.setPsShader(&pixelStage);
    commands.setPsInputControls(&firstParameter, 1);
    commands.setPrimitiveType(4);
    commands.setIndexSize(IndexType::k32Bit, CachePolicy::kBypass);
  }

  // Returns the faults.
  std::vector<std::string> draw(const std::vector<Vertex>& vertices) {
    std::vector<uint32_t> indices(vertices.size());
    std::iota(indices.begin(), indices.end(), 0);
    // The vertices travel inside the command buffer, so they stay in place until the GPU has
    // finished with them.
    Buffer buffer;
    buffer.initAsVertexBuffer(
        gpuAddress(commands.embedData(vertices.data(), vertices.size() * sizeof(Vertex) / 4, 2)),
        DataFormat::buildWithDefaultSwizzle(SurfaceFormat::k32_32_32_32, ChannelType::kFloat),
        sizeof(Vertex), vertices.size());
    commands.setBufferInUserData(ShaderStage::kVertex, 0, buffer.words.data());
    commands.drawIndexInline(indices.size(), indices.data(), indices.size() * sizeof(uint32_t));

    void* const address = commands.begin;
    const uint32_t bytes = (commands.cursor - commands.begin) * sizeof(uint32_t);
    EXPECT_EQ(driverSubmitCommandBuffers(1, &address, &bytes, nullptr, nullptr), 0);
    // The pixels and the faults are settled only once the GPU is idle.
    EXPECT_TRUE(host::waitUntilGpuIdle());
    std::vector<std::string> faults;
    for (const host::GpuFault& fault : host::takeGpuFaults()) {
      faults.push_back(fault.detail);
    }
    return faults;
  }

  Pixel pixel(uint32_t x, uint32_t y) const { return pixels.as<Pixel>()[y * kSide + x]; }

  // The red channel, as letters.
  std::vector<std::string> rows() const {
    std::vector<std::string> letters(kSide);
    for (uint32_t i = 0; i < kSide * kSide; ++i) {
      letters[i / kSide] += static_cast<char>(pixels.as<Pixel>()[i][0]);
    }
    return letters;
  }

  // The long edge runs along x + y = 16, through the target's far corner, so one triangle covers
  // all 64 centres.
  const std::vector<Vertex> kCover = {at(0, 0, 'c'), at(16, 0, 'c'), at(0, 16, 'c')};

  host::GpuMemory commandMemory{8192};
  host::GpuMemory vertexCode{256};
  host::GpuMemory pixelCode{256};
  host::GpuMemory pixels{kSide * kSide * sizeof(Pixel)};
  RenderTarget target;
  DrawCommandBuffer commands = {};
};

TEST_F(Drawing, ACentreOnAnEdgeBelongsToTheTopOrLeftOne) {
  // Two halves of a square, of opposite windings, with every edge through centres. The later one
  // would show on the diagonal if it claimed it. The flat triangles fill more than one wave.
  std::vector<Vertex> vertices(66, at(3.5f, 3.5f, 'x'));
  // The edges at 1.5 are drawn and those at 6.5 are not, hence five columns and rows. The diagonal
  // is the left edge of the upper half, so its pixels stay 'a'.
  vertices.insert(vertices.end(), {at(1.5f, 1.5f, 'a'), at(6.5f, 1.5f, 'a'), at(6.5f, 6.5f, 'a'),
                                   at(1.5f, 1.5f, 'b'), at(1.5f, 6.5f, 'b'), at(6.5f, 6.5f, 'b')});
  EXPECT_THAT(draw(vertices), IsEmpty());
  EXPECT_THAT(rows(), ElementsAre("........",  //
                                  ".aaaaa..",  //
                                  ".baaaa..",  //
                                  ".bbaaa..",  //
                                  ".bbbaa..",  //
                                  ".bbbba..",  //
                                  "........",  //
                                  "........"));
}

TEST_F(Drawing, InterpolatesInPerspectiveThenClampsAndRoundsToNearest) {
  // At the centre of pixel (3, 0) the screen weights are 1/2, 1/2 and 0. Over w, they are 3 to 1.
  EXPECT_THAT(draw({at(0.5f, 0.5f, {0, 1, -1, 2}), at(6.5f, 0.5f, {1, 0, -1, 2}, /*w=*/3),
                    at(0.5f, 6.5f, {0, 0, -1, 2})}),
              IsEmpty());
  // Weights of 3/4 and 1/4 give red 63.75, rounded to 64, and green 191.25, rounded to 191. Blue
  // is clamped from -1 and alpha from 2.
  EXPECT_THAT(pixel(3, 0), ElementsAre(64, 191, 0, 255));
}

TEST_F(Drawing, ATiledTargetNeedsItsAddressFunction) {
  RenderTarget::TileModeIndex::set(target.words, TileMode::kThin1d);
  // The target's registers are written by begin(), so the changed tile mode takes effect only
  // after another call.
  begin();
  EXPECT_THAT(draw(kCover), ElementsAre(HasSubstr("no TiledSurface")));

  // Swaps the axes, so column x of the picture is stored as row x.
  const host::TiledSurface transposed(gpuAddress(pixels.data()), 13, [](uint32_t x, uint32_t y) {
    return (x * kSide + y) * sizeof(Pixel);
  });
  begin();
  // Must follow begin(), which sets the scissor to the whole target. It leaves column 1, rows 2 to
  // 6, seen transposed as columns 2 to 6 of row 1.
  commands.setScreenScissor(1, 2, 2, 7);
  EXPECT_THAT(draw(kCover), IsEmpty());
  EXPECT_THAT(rows(), ElementsAre("........", "..ccccc.", "........", "........", "........",
                                  "........", "........", "........"));
}

TEST_F(Drawing, WhatItCannotDrawIsAFaultAndLeavesTheTargetAlone) {
  using Commands = DrawCommandBuffer;
  // Each entry makes one change to a drawable state and names a part of the single fault expected.
  const std::pair<const char*, void (*)(Commands&)> cases[] = {
      {"blending", [](Commands& c) { c.setBlendControl(0, 1u << 30); }},
      {"culling", [](Commands& c) { c.setPrimitiveSetupControl(0x242); }},
      {"depth", [](Commands& c) { c.setDepthStencilControl(0x2); }},
      {"instancing", [](Commands& c) { c.setNumInstances(2); }},
      {"multisampling", [](Commands& c) { c.setAaConfig(2, 0); }},
      {"stages", [](Commands& c) { c.setShaderStages(0xB0); }},
      {"triangle lists", [](Commands& c) { c.setPrimitiveType(6); }},
      {"window scissor", [](Commands& c) { c.setWindowScissor(0, 0, 4, 4, false); }},
      {"masked", [](Commands& c) { c.setRenderTargetMask(0x7); }},
      {"target format 0", [](Commands& c) { c.setRenderTargetRegisters(0, nullptr); }},
  };
  for (const auto& [complaint, ask] : cases) {
    // Resets the state, so that one case's change doesn't show up in the next.
    begin();
    ask(commands);
    EXPECT_THAT(draw(kCover), ElementsAre(HasSubstr(complaint)));
  }

  begin();
  EXPECT_THAT(draw({at(0, 0, Color{}, /*w=*/-1), kCover[1], kCover[2]}),
              ElementsAre(HasSubstr("needs clipping")));
  begin();
  // Comes last, because begin() doesn't restore the code.
  pixelCode.as<uint32_t>()[0] = 0xBF800000;  // s_nop in place of the move to m0
  EXPECT_THAT(draw(kCover), ElementsAre(HasSubstr("m0")));
  // Nothing has refilled the target, so this covers the refused draws above too.
  EXPECT_THAT(rows(), testing::Each("........"));
}

}  // namespace
}  // namespace qev::gpu

// What the exported functions never ask of the constants, the converter and the renderer, or what
// the pictures are too coarse to show.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion_test.h"
#include "qev/host/gpu.h"
#include "qev/host/kernel.h"
#include "shaders/shader_binaries.h"
#include "src/converter.h"
#include "src/converter_instance.h"
#include "src/shader_constants.h"

namespace qev::s3d {
namespace {

using enum PassResult;
using testing::ElementsAre;

// Calls the computation directly, past the library's checks, so the input can do without an
// address and a format. The target is null too, which leaves the rectangle as the source of the
// 1920 by 1080 output size.
ShaderConstants fullHdConstants(Eye eye, const QevS3dConversionParam& param) {
  ShaderConstants constants = {};
  computeShaderConstants(&constants, eye, {0, 0, 0, 1280, 720, 0}, param,
                         {nullptr, 0, 0, 1920, 1080});
  return constants;
}

// The values were worked out apart from the library, rounding to single precision at each step.
TEST(ShaderConstants, ProjectionIsExactToTheLastBit) {
  // ElementsAre compares floats with ==, so a difference in the last bit fails. For the 40-inch
  // display coef0 is minus half the width of 88.55 cm, coef1 is that width over 1920 and coef6 is
  // 1280 over it. For the right eye these three change sign.
  const auto projection = [](const ShaderConstants& c) {
    return std::vector{c.coef0, c.coef1, c.coef2, c.coef3, c.coef4, c.coef5, c.coef6, c.gamma};
  };
  EXPECT_THAT(projection(fullHdConstants(Eye::kLeft, {4, 40, 0, 0, 0, 0, 0, 0})),
              ElementsAre(-44.2760353f, 0.0461208709f, 149.560394f, 81.4754944f, 0.0415255688f,
                          149.711929f, 14.454772f, 0.699999988f));
  EXPECT_THAT(projection(fullHdConstants(Eye::kRight, {255, 23.5f, 1.3f, 7, 1, 3, 0, 0})),
              ElementsAre(26.0121708f, -0.0270960107f, 89.6931534f, 58.3005257f, 0.209287286f,
                          89.4766541f, -24.6038685f, 0.699999988f));
}

TEST(ShaderConstants, ShiftAndMarginMoveInStepsOfFourPixels) {
  // The margin is rounded up to four pixels, so 1 becomes 4, and the shift then narrows the span
  // on one side. With margin 240 and shift 56 the left eye ends at 1919 - 240 - 56 = 1623 and the
  // right eye starts at 240 + 56 = 296. A negative shift swaps the sides. The steps are not
  // symmetrical about zero: a custom shift of 1 gives 12, but -1 gives -4. The first row is a
  // preset and ignores its custom shift and margin.
  struct Case {
    QevS3dConversionParam param;
    std::array<float, 3> left;  // the shift, and the first and the last column
    std::array<float, 3> right;
  };
  // A centimetre is 21.68 pixels.
  const Case cases[] = {
      {{1, 40, 0, 0, 0, 0, 5, 240}, {0, 0, 1919}, {0, 0, 1919}},
      {{2, 40, 0, 0, 0, 0, 0, 0}, {8, 0, 1911}, {-8, 8, 1919}},
      {{255, 40, 0, 0, 0, 0, 5, 240}, {56, 240, 1623}, {-56, 296, 1679}},
      {{255, 40, 0, 0, 0, 0, 1, 1}, {12, 4, 1903}, {-12, 16, 1915}},
      {{255, 40, 0, 0, 0, 0, -1, 1}, {-4, 8, 1915}, {4, 4, 1911}},
  };
  for (const Case& test : cases) {
    const auto span = [&](Eye eye) {
      const ShaderConstants constants = fullHdConstants(eye, test.param);
      return std::array{constants.shift, constants.sp_l, constants.sp_r};
    };
    EXPECT_EQ(span(Eye::kLeft), test.left);
    EXPECT_EQ(span(Eye::kRight), test.right);
  }
}

TEST(ShaderBinaries, EndWithTheNamesOfTheirSourceBehindTheFooter) {
  using namespace std::string_view_literals;
  // Each name with its terminating zero.
  constexpr std::string_view kNames =
      "texture0\0sampler0\0lvhShaderConstants\0coef0\0coef1\0coef2\0coef3\0coef4\0coef5\0coef6\0"
      "lr\0sp_l\0sp_r\0shift\0gain\0gamma\0disp_th\0tex_w\0tex_h\0mvp\0"
      "Input.Texcoord\0TEXCOORD\0main\0S_TARGET_OUTPUT\0"sv;
  // The second number is the length of the section between the 36 bytes of header and the names.
  const std::pair<const void*, uint32_t> blobs[] = {{vertexShaderBinary(), 268},
                                                    {pixelShaderBinary(), 696}};
  for (const auto& [blob, sectionLength] : blobs) {
    const char* const metadata = static_cast<const char*>(blob) + 36 + sectionLength;
    gpu::ShaderBinaryInfo info;
    gpu::parseShaderBinary(&info, blob);
    // The code size that the parser reports includes the 28-byte footer, so the code ends exactly
    // where the names begin.
    EXPECT_EQ(static_cast<const char*>(info.code) + info.codeSize, metadata);
    EXPECT_EQ(std::string_view(metadata - 28, 7), "KytShdr");
    EXPECT_EQ(std::string_view(metadata, kNames.size()), kNames) << sectionLength;
  }
}

// The exported create checks the sizes first, so only here does the renderer's own check decide.
TEST(ConverterInstance, TakesExactlyTheQueriedGpuRegion) {
  const test::CallerMemory memory = test::CallerMemory::forInstance();
  // Only the record is shortened; the memory behind it keeps its size. The start of the region
  // needs the full 248 bytes of padding, so no slack hides the missing byte.
  QevS3dConversionMemory shortOfOneByte = memory.record();
  --shortOfOneByte.gpuSize;
  QevS3dConversionHandle handle = 0;
  EXPECT_EQ(ConverterInstance::create(shortOfOneByte, &handle), 0x80B40003);
  EXPECT_EQ(ConverterInstance::create(memory.record(), &handle), 0u);
  EXPECT_TRUE(memory.staysWithinGpuRegion());
}

class Rendering : public testing::Test {
 protected:
  // In the GPU region: two programs, the fetch routine and the indices come first.
  static constexpr size_t kQuadOffset = 256 + 604 + 40 + 12;

  // The two ones allow a single input texture and a single render target, so index 1 is already
  // out of range for both.
  static ConverterConfig config(uint32_t constantSize, bool fixedQuad) {
    return {4, constantSize, fixedQuad, 1, 1, vertexShaderBinary(), pixelShaderBinary()};
  }

  // Four vertices of five floats: a position x, y, z and a texture coordinate u, v.
  std::span<const float> quad() const {
    return gpuRegion_.as<float>().subspan(kQuadOffset / sizeof(float), 20);
  }

  std::vector<std::byte> cpuRegion_ = std::vector<std::byte>(768);
  host::GpuMemory gpuRegion_{1536};
  // Declared after the two regions because it takes their addresses. 1536 is the instance's 1712
  // bytes without the 176 in front of the renderer's share.
  const MemoryRegions regions_ = {cpuRegion_.data(), 768, gpuRegion_.data(), 1536};
  Converter converter_;
};

// The order to keep is init, setupMemory, any number of beginPass and endPass pairs, then
// releaseMemory. A call out of turn returns kWrongState and changes nothing, so the sequence can
// carry on after it.
TEST_F(Rendering, ConverterKeepsItsStatesApart) {
  converter_.init(config(128, /*fixedQuad=*/false));
  EXPECT_EQ(converter_.beginPass(), kWrongState);
  // Without an open pass this has no effect: the release below still finds no memory to give back.
  converter_.endPass();
  EXPECT_EQ(converter_.releaseMemory(), kWrongState);

  MemoryRegions small = regions_;
  --small.gpuSize;
  // A refused setup leaves the converter without memory, so a later one with good regions
  // succeeds.
  EXPECT_EQ(converter_.setupMemory(&small), kRefused);
  EXPECT_EQ(converter_.setupMemory(nullptr), kRefused);
  EXPECT_EQ(converter_.setupMemory(&regions_), kDone);
  // The state is looked at before the argument: the same null that was kRefused above is now
  // kWrongState.
  EXPECT_EQ(converter_.setupMemory(nullptr), kWrongState);

  EXPECT_EQ(converter_.beginPass(), kDone);
  EXPECT_EQ(converter_.beginPass(), kWrongState);
  EXPECT_EQ(converter_.releaseMemory(), kWrongState);
  converter_.endPass();
  EXPECT_EQ(converter_.releaseMemory(), kDone);

  EXPECT_EQ(converter_.setupMemory(&regions_), kDone);
  // Also forgets the memory, so a pass needs a new setup first.
  converter_.clear();
  EXPECT_EQ(converter_.beginPass(), kWrongState);
}

TEST_F(Rendering, ConverterRefusesWhatItsConfigurationLacks) {
  converter_.init(config(0, /*fixedQuad=*/true));
  ASSERT_EQ(converter_.setupMemory(&regions_), kDone);
  EXPECT_EQ(converter_.getMemorySize(nullptr), kRefused);
  EXPECT_EQ(converter_.setInputTexture(1, nullptr), kRefused);
  EXPECT_EQ(converter_.setRenderTarget(1, nullptr, nullptr), kRefused);
  // With a constant size of 0 there is nothing to fill, so even the converter's own image is
  // refused.
  EXPECT_EQ(converter_.setConstants(&converter_.constantImage()), kRefused);
  // A fixed quad reports success but writes nothing, and the vertices keep the zeroes they started
  // with.
  EXPECT_EQ(converter_.setQuadRect(1, 2, 3, 4), kDone);
  EXPECT_THAT(quad(), testing::Each(0));
}

TEST_F(Rendering, FourZeroesLeaveTheQuadAsItIs) {
  converter_.init(config(128, /*fixedQuad=*/false));
  ASSERT_EQ(converter_.setupMemory(&regions_), kDone);
  converter_.setQuadRect(7, 9, 0, 0);
  converter_.setQuadRect(0, 0, 0, 0);
  // 7 is the u of the right-hand vertices and 9 the v of the two at y = -1. The second call, with
  // four zeroes, has not replaced them.
  EXPECT_THAT(quad(), ElementsAre(-1, -1, 0, 0, 9, 1, -1, 0, 7, 9, -1, 1, 0, 0, 0, 1, 1, 0, 7, 0));
  // One argument other than zero is enough to write again: the first vertex's v goes from 9 to 0.
  converter_.setQuadRect(0, 0, 0, 1);
  EXPECT_THAT(quad().first(5), ElementsAre(-1, -1, 0, 0, 0));
}

TEST_F(Rendering, RendererBindsForOneDrawAndUnregistersAtItsEnd) {
  const host::GpuMemory heap(gpu::ConstantUpdateEngine::computeHeapSize(4));
  const host::GpuMemory commands(2 * 4096);
  const auto context = std::make_unique<gpu::GraphicsContext>();
  const size_t owners = host::registeredGpuOwners().size();
  {
    QuadRenderer renderer;
    renderer.init({vertexShaderBinary(), pixelShaderBinary(), false, 4, 256});
    renderer.setupMemory(regions_);
    EXPECT_EQ(host::registeredGpuOwners().size(), owners + 1);

    // Returns where a dword is in the draw buffer of one draw, or null.
    const auto drawAndFind = [&](uint32_t dword) -> const uint32_t* {
      // The buffer is cleared and the context started afresh, so a match can come only from the
      // draw recorded here.
      std::ranges::fill(commands.as<uint32_t>(), 0);
      context->init(heap.data(), 4, commands.data(), 4096, commands.data() + 4096, 4096);
      renderer.draw(context.get(), 0, 0, 8, 8);
      const uint32_t* found = std::find(context->begin, context->cursor, dword);
      return found != context->cursor ? found : nullptr;
    };
    const uint32_t constant = 0xC0FFEE;
    renderer.setConstants(&constant);
    const uint32_t* const block = drawAndFind(constant);
    EXPECT_NE(block, nullptr);
    // The constants lie in the draw buffer itself, on a 256-byte boundary.
    EXPECT_EQ(gpu::gpuAddress(block) % 256, 0u);
    // The second draw was given no constants, and those of the first must not return.
    EXPECT_EQ(drawAndFind(constant), nullptr);

    renderer.setInputTexture(
        0, {0xABCDEF00, 256, 256, 256, {kFormatR8G8B8A8}, gpu::TileMode::kLinearAligned});
    // The descriptor holds the address in units of 256 bytes, so 0xABCDEF00 is found as 0xABCDEF.
    EXPECT_NE(drawAndFind(0xABCDEF), nullptr);
    EXPECT_EQ(drawAndFind(0xABCDEF), nullptr);
  }
  // The inner scope has ended and the renderer's destructor has run, so the owner count is back
  // where it was. The heap, the commands and the context are declared outside it and outlive the
  // renderer.
  EXPECT_EQ(host::registeredGpuOwners().size(), owners);
}

}  // namespace
}  // namespace qev::s3d

#include "qev/gpu/buffer.h"

#include <gtest/gtest.h>

namespace qev::gpu {
namespace {

using Words = std::array<uint32_t, 4>;

// Bits above 43 are set, and must be dropped.
constexpr uint64_t kAddress = 0xFFFFFABC'12345600;
constexpr Buffer kAllOnes = {{~0u, ~0u, ~0u, ~0u}};

template <typename Builder, typename... Arguments>
Words build(Builder builder, Arguments... arguments) {
  Buffer buffer = kAllOnes;
  (buffer.*builder)(kAddress, arguments...);
  return buffer.words;
}

TEST(Buffer, GeneralBuildersWriteAllFourWords) {
  EXPECT_EQ(build(&Buffer::initAsVertexBuffer, DataFormat{0x3AC70D}, 20, 4),
            (Words{0x12345600, 0x140ABC, 4, 0x2006F3AC}));
  EXPECT_EQ(build(&Buffer::initAsDataBuffer, DataFormat{0x22C70B}, 9),
            (Words{0x12345600, 0x80ABC, 9, 0x2005F22C}));
  EXPECT_EQ(build(&Buffer::initAsFloatBuffer, 0xC00C, 9),
            (Words{0x12345600, 0xC0ABC, 9, 0x20027204}));
  EXPECT_EQ(build(&Buffer::initAsConstantBuffer, 128),
            (Words{0x12345600, 0x100ABC, 8, 0x20077FAC}));
  EXPECT_EQ(build(&Buffer::initAsByteBuffer, 77), (Words{0x12345600, 0xABC, 77, 0x2000C004}));
}

TEST(Buffer, ConstantBufferRoundsUpToWholeRecords) {
  EXPECT_EQ(build(&Buffer::initAsConstantBuffer, 0)[2], 0u);
  EXPECT_EQ(build(&Buffer::initAsConstantBuffer, 1)[2], 1u);
  EXPECT_EQ(build(&Buffer::initAsConstantBuffer, 0xFFFFFFFF)[2], 0x10000000u);
}

TEST(Buffer, RingBuildersWriteAllFourWords) {
  EXPECT_EQ(build(&Buffer::initAsTessFactorBuffer, 77),
            (Words{0x12345600, 0x7ABC, 77, 0x18027204}));
  EXPECT_EQ(build(&Buffer::initAsEsGsWriteBuffer, 77),
            (Words{0x12345600, 0x80003ABC, 77, 0xEA7204}));
  EXPECT_EQ(build(&Buffer::initAsEsGsReadBuffer, 77), (Words{0x12345600, 0x3ABC, 77, 0x27204}));
  EXPECT_EQ(build(&Buffer::initAsGsVsReadBuffer, 77), (Words{0x12345600, 0x3ABC, 77, 0x27204}));
  EXPECT_EQ(build(&Buffer::initAsPerThreadBuffer, 48),
            (Words{0x12345600, 0x303ABC, 0xFFFFFFC0, 0x827204}));
}

TEST(Buffer, GeometryStreamsFollowOneAnother) {
  const uint32_t vertexSizes[] = {4, 8, 3};
  EXPECT_EQ(build(&Buffer::initAsGsVsWriteBuffer, 0, vertexSizes, 256),
            (Words{0x12345600, 0x90003ABC, 64, 0xAA7204}));
  EXPECT_EQ(build(&Buffer::initAsGsVsWriteBuffer, 2, vertexSizes, 256),
            (Words{0x12345600 + 786'432, 0x8C003ABC, 64, 0xAA7204}));
}

TEST(Buffer, FormatsThatBuffersCannotHoldBecomeInvalid) {
  const std::pair<uint32_t, uint32_t> givenAndStored[] = {
      {0xF2E00A, 0xF2E00A}, {0x3AC706, 0x3AC706}, {0x3AC006, 0x3AC000},
      {0x3AC407, 0x3AC400}, {0xFAC90A, 0xFAC100}, {0xFAC013, 0xFAC000},
  };
  for (const auto& [given, stored] : givenAndStored) {
    Buffer buffer = kAllOnes;
    buffer.setDataFormat({given});
    EXPECT_EQ(buffer.getDataFormat().value, stored);
    EXPECT_EQ(buffer.words[3] >> 19, 0x1FFFu);
  }
}

TEST(Buffer, MemoryTypeTouchesOnlyItsOwnBits) {
  Buffer buffer = kAllOnes;
  buffer.setResourceMemoryType(0);
  EXPECT_EQ(buffer.words, (Words{~0u, 0xFFFF0FFF, ~0u, 0xC7FFFFFF}));
  for (uint32_t type = 0; type < 128; ++type) {
    buffer.setResourceMemoryType(type);
    EXPECT_EQ(buffer.getResourceMemoryType(), type);
  }
  buffer.setResourceMemoryTypeFields(1, true, true);
  EXPECT_EQ(buffer.getResourceMemoryType(), 0x6Du);
  buffer.setResourceMemoryTypeFields(0xFF, false, false);
  EXPECT_EQ(buffer.getResourceMemoryType(), 0x13u);
}

}  // namespace
}  // namespace qev::gpu

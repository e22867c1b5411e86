#include "qev/gpu/shader_binary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace qev::gpu {
namespace {

// Filler with only those bytes set that the parser and the headers read.
class Blob {
 public:
  template <typename Value>
  void put(size_t offset, Value value) {
    std::memcpy(&bytes_[offset], &value, sizeof(value));
  }

  void putHeader(size_t offset, uint32_t programSize, uint32_t numSlots, uint32_t programOffset) {
    put<uint32_t>(offset, programSize | numSlots << 24);
    put<uint16_t>(offset + 4, 0);
    put<uint32_t>(offset + 8, programOffset);
  }

  const uint8_t* at(size_t offset) const { return &bytes_[offset]; }

  template <typename Header>
  const Header& header() const {
    return *reinterpret_cast<const Header*>(at(52));
  }

 private:
  std::vector<uint8_t> bytes_ = std::vector<uint8_t>(1024, 0xCD);
};

TEST(ShaderBinary, FindsHeaderAndProgram) {
  struct Row {
    uint32_t sizeWord;
    uint32_t programOffset;
    size_t code;
    uint32_t codeSize;
  };
  const Row rows[] = {{604, 76, 128, 604}, {188, 64 | 3, 116, 188}, {92 | 1 << 23, 44, 96, 92}};
  for (const Row& row : rows) {
    Blob blob;
    blob.putHeader(52, row.sizeWord, 3, row.programOffset);
    ShaderBinaryInfo info{};
    parseShaderBinary(&info, blob.at(0));
    EXPECT_EQ(info.header, blob.at(52));
    EXPECT_EQ(info.code, blob.at(row.code));
    EXPECT_EQ(info.codeSize, row.codeSize);

    blob.put<uint16_t>(56, 5);
    parseShaderBinary(&info, blob.at(0));
    EXPECT_EQ(info.codeSize, row.codeSize + 80) << "embedded constants count";
  }
}

TEST(ShaderBinary, CompanionOffsetCountsFromTheFirstHeader) {
  Blob blob;
  blob.putHeader(52, 100, 2, 120);
  blob.putHeader(52 + 56 + 8, 60, 1, 256);
  ShaderBinaryInfo first{};
  ShaderBinaryInfo second{};
  parseShaderBinaryPair(&first, &second, blob.at(0));
  EXPECT_EQ(first.code, blob.at(172));
  EXPECT_EQ(first.codeSize, 100u);
  EXPECT_EQ(second.header, blob.at(116));
  EXPECT_EQ(second.code, blob.at(308));
  EXPECT_EQ(second.codeSize, 60u);
}

TEST(ShaderBinary, TablesFollowTheirStageHeader) {
  Blob blob;
  blob.putHeader(52, 0, 3, 0);
  blob.put<uint8_t>(52 + 36, 2);
  blob.put<uint8_t>(52 + 37, 1);
  const auto& vertex = blob.header<VsStageHeader>();
  EXPECT_EQ(vertex.computeSize(), 64u);
  EXPECT_EQ(&vertex.getInputUsageSlots()[2].usageType, blob.at(52 + 48));
  EXPECT_EQ(&vertex.getInputs()[1].semantic, blob.at(52 + 56));
  EXPECT_EQ(&vertex.getExports()[0].semantic, blob.at(52 + 60));

  blob.put<uint8_t>(52 + 56, 1);
  const auto& pixel = blob.header<PsStageHeader>();
  EXPECT_EQ(pixel.computeSize(), 76u);
  EXPECT_EQ(&pixel.getInputs()[0].semantic, blob.at(52 + 72));

  blob.putHeader(52, 0, 1, 0);
  EXPECT_EQ(blob.header<CsStageHeader>().computeSize(), 44u) << "flags are not a length";
  blob.put<uint8_t>(52 + 36, 8 | 1);
  EXPECT_EQ(blob.header<CsStageHeader>().computeSize(), 52u);
}

TEST(ShaderBinary, LoadedAddressIsSplitOverTwoWords) {
  ProgramRegisters program{};
  program.setAddress(0x1234567800);
  EXPECT_EQ(program.addressLow, 0x12345678u);
  EXPECT_EQ(program.addressHigh, 0u);
  program.setAddress(0x10000000000);
  EXPECT_EQ(program.addressLow, 0u);
  EXPECT_EQ(program.addressHigh, 1u);
}

}  // namespace
}  // namespace qev::gpu

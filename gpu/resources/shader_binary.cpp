#include "qev/gpu/shader_binary.h"

#include "resources/stage_header_start.h"

namespace qev::gpu {
namespace {

// The first header of a two-program blob, without its input-usage slots.
constexpr size_t kPairedHeaderSize = 56;

const std::byte* findFirstHeader(const void* blob) {
  return static_cast<const std::byte*>(blob) + kStageHeaderOffset;
}

// Program offsets count from the blob's first stage header, also those of a companion.
ShaderBinaryInfo describeProgram(const void* blob, const std::byte* header) {
  const StageHeaderStart start = StageHeaderStart::of(header);
  return {.header = header,
          .code = findFirstHeader(blob) + start.program.getStoredOffset(),
          .codeSize = start.common.getCodeSize()};
}

template <typename Header>
std::span<const InputUsageSlot> slotsBehind(const Header& header) {
  return {reinterpret_cast<const InputUsageSlot*>(&header + 1),
          header.common.getNumInputUsageSlots()};
}

template <typename Entry, typename Previous>
std::span<const Entry> tableBehind(std::span<const Previous> previous, size_t count) {
  return {reinterpret_cast<const Entry*>(previous.data() + previous.size()), count};
}

uint32_t roundUpToDwords(size_t bytes) { return static_cast<uint32_t>(bytes + 3) & ~3u; }

}  // namespace

uint32_t VsStageHeader::computeSize() const {
  return roundUpToDwords(sizeof(*this) + getInputUsageSlots().size_bytes() +
                         getInputs().size_bytes() + getExports().size_bytes());
}

std::span<const InputUsageSlot> VsStageHeader::getInputUsageSlots() const {
  return slotsBehind(*this);
}

std::span<const VertexInputSemantic> VsStageHeader::getInputs() const {
  return tableBehind<VertexInputSemantic>(getInputUsageSlots(), numInputs);
}

std::span<const InterpolantSemantic> VsStageHeader::getExports() const {
  return tableBehind<InterpolantSemantic>(getInputs(), numExports);
}

uint32_t PsStageHeader::computeSize() const {
  return roundUpToDwords(sizeof(*this) + getInputUsageSlots().size_bytes() +
                         getInputs().size_bytes());
}

std::span<const InputUsageSlot> PsStageHeader::getInputUsageSlots() const {
  return slotsBehind(*this);
}

std::span<const InterpolantSemantic> PsStageHeader::getInputs() const {
  return tableBehind<InterpolantSemantic>(getInputUsageSlots(), numInputs);
}

uint32_t CsStageHeader::computeSize() const {
  return roundUpToDwords(sizeof(*this) + getInputUsageSlots().size_bytes()) +
         (extraTableSize & ~3u);
}

std::span<const InputUsageSlot> CsStageHeader::getInputUsageSlots() const {
  return slotsBehind(*this);
}

void parseShaderBinary(ShaderBinaryInfo* out, const void* blob) {
  *out = describeProgram(blob, findFirstHeader(blob));
}

void parseShaderBinaryPair(ShaderBinaryInfo* first, ShaderBinaryInfo* second, const void* blob) {
  const std::byte* firstHeader = findFirstHeader(blob);
  const size_t slotBytes =
      StageHeaderStart::of(firstHeader).common.getNumInputUsageSlots() * sizeof(InputUsageSlot);
  *first = describeProgram(blob, firstHeader);
  *second = describeProgram(blob, firstHeader + kPairedHeaderSize + slotBytes);
}

}  // namespace qev::gpu

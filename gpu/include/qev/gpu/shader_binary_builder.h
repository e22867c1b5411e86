// Wraps assembled machine code as a shader binary (shader_binary.h), at compile time:
//
//   constexpr auto kCode = std::to_array<uint32_t>({
//   #include "copy.inc"  // from copy.s; see qev_check_assembly() in cmake/qev_targets.cmake
//   });
//   constexpr std::array kSlots = {InputUsageSlot{...}};
//   constexpr auto kBinary = buildComputeBinary({{0, 0, rsrc1, rsrc2}, 1, 1, 1}, kCode, kSlots);
//   parseShaderBinary(&info, kBinary.data());
//
// The builder fills in the program's address words. The binary has no metadata block until
// withMetadata() puts one behind it.

#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "qev/gpu/shader_binary.h"

namespace qev::gpu {
namespace detail {

// The bytes of records and arrays of records, one after the other, zero-padded to whole dwords.
template <typename... Records>
constexpr auto concatenate(const Records&... records) {
  std::array<uint32_t, ((sizeof(Records) + ... + 0) + 3) / 4> words = {};
  size_t position = 0;
  const auto append = [&]<typename Record>(const Record& record) {
    for (const uint8_t byte : std::bit_cast<std::array<uint8_t, sizeof(Record)>>(record)) {
      words[position / 4] |= uint32_t{byte} << 8 * (position % 4);
      ++position;
    }
  };
  (append(records), ...);
  return words;
}

// FNV-1a, over dwords.
template <size_t kWords>
constexpr uint32_t hashOf(const std::array<uint32_t, kWords>& code) {
  uint32_t hash = 0x811C9DC5;
  for (const uint32_t word : code) {
    hash = (hash ^ word) * 0x01000193;
  }
  return hash;
}

// What a stage says of itself outside its header.
struct StageIdentity {
  ShaderBinaryPreamble preamble;
  SectionStage sectionStage;
  FooterStage footerStage;
};

template <size_t kTrailerBlockBytes, typename Header, size_t kWords, size_t kSlots,
          typename... Tables>
constexpr auto buildBinary(StageIdentity identity, Header header,
                           const std::array<uint32_t, kWords>& code,
                           const std::array<InputUsageSlot, kSlots>& slots,
                           const Tables&... tables) {
  static_assert(kSlots > 0 && ((std::tuple_size_v<Tables> > 0) && ...),
                "an empty std::array still has a size");
  ShaderBinaryPreamble& preamble = identity.preamble;
  preamble.programHash = hashOf(code);

  ShaderFooter footer = {.numInputUsageSlots = kSlots, .programHash = preamble.programHash};
  ShaderFooter::Stage::set(footer.codeInfo, identity.footerStage);
  ShaderFooter::CodeLength::set(footer.codeInfo, sizeof(code));
  if (preamble.isCompute != 0) {
    footer.stageClass = 15;
  }
  const auto program = concatenate(code, std::array<uint8_t, kTrailerBlockBytes>{}, slots,
                                   kShaderTrailerWords, footer);

  constexpr uint32_t kHeaderBytes = sizeof(concatenate(header, slots, tables...));
  header.common.sizeAndSlots = StageHeaderCommon::ProgramSize::encode(sizeof(program)) |
                               StageHeaderCommon::Flag::encode(preamble.isCompute != 0) |
                               StageHeaderCommon::NumInputUsageSlots::encode(kSlots);
  header.registers.program.addressLow = kHeaderBytes;
  header.registers.program.addressHigh = ProgramRegisters::kNotLoaded;

  const ShaderSectionHeader section = {.stage = identity.sectionStage,
                                       .stageHeaderDwords = kHeaderBytes / 4};
  preamble.sectionLength = sizeof(section) + kHeaderBytes + sizeof(program);
  return concatenate(preamble, section, concatenate(header, slots, tables...), program);
}

}  // namespace detail

template <size_t kWords, size_t kSlots, size_t kInputs, size_t kExports>
constexpr auto buildVertexBinary(const VsStageRegisters& registers,
                                 const std::array<uint32_t, kWords>& code,
                                 const std::array<InputUsageSlot, kSlots>& slots,
                                 const std::array<VertexInputSemantic, kInputs>& inputs,
                                 const std::array<InterpolantSemantic, kExports>& exports) {
  return detail::buildBinary</*kTrailerBlockBytes=*/28>(
      {{.stage = PreambleStage::kVertex}, SectionStage::kVertex, FooterStage::kVertex},
      VsStageHeader{{}, registers, kInputs, kExports, 0, 0}, code, slots, inputs, exports);
}

template <size_t kWords, size_t kSlots, size_t kInputs>
constexpr auto buildPixelBinary(const PsStageRegisters& registers,
                                const std::array<uint32_t, kWords>& code,
                                const std::array<InputUsageSlot, kSlots>& slots,
                                const std::array<InterpolantSemantic, kInputs>& inputs) {
  return detail::buildBinary</*kTrailerBlockBytes=*/12>(
      {{.stage = PreambleStage::kPixel}, SectionStage::kPixel, FooterStage::kPixel},
      PsStageHeader{{}, registers, kInputs, {}}, code, slots, inputs);
}

template <size_t kWords, size_t kSlots>
constexpr auto buildComputeBinary(const CsStageRegisters& registers,
                                  const std::array<uint32_t, kWords>& code,
                                  const std::array<InputUsageSlot, kSlots>& slots) {
  const ShaderBinaryPreamble preamble = {
      .stage = PreambleStage::kCompute,
      .isCompute = 1,
      .threadCounts = {static_cast<uint16_t>(registers.computeNumThreadX),
                       static_cast<uint16_t>(registers.computeNumThreadY),
                       static_cast<uint16_t>(registers.computeNumThreadZ)}};
  return detail::buildBinary</*kTrailerBlockBytes=*/16>(
      {preamble, SectionStage::kCompute, FooterStage::kCompute},
      CsStageHeader{{}, registers, 0, {}}, code, slots);
}

// A binary followed by its metadata block, the zero-terminated names of its source. Only tools
// read them; they stay with the blob, which begins at `program`.
template <typename Program, size_t kNameBytes>
struct ShaderBlob {
  Program program;
  std::array<char, kNameBytes> metadata;
};

// `names` is one literal with a \0 between names, as std::to_array("main\0S_TARGET_OUTPUT").
template <typename Program, size_t kNameBytes>
constexpr auto withMetadata(const Program& program, const std::array<char, kNameBytes>& names) {
  using Blob = ShaderBlob<Program, kNameBytes>;
  static_assert(offsetof(Blob, metadata) == sizeof(Program),
                "the metadata block begins right behind the footer");
  return Blob{program, names};
}

}  // namespace qev::gpu

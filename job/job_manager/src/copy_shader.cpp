#include "copy_shader.h"

#include <array>
#include <cstring>

#include "memory_layout.h"
#include "qev/gpu/command_buffer.h"
#include "qev/gpu/resource_layout.h"
#include "qev/gpu/shader_binary_builder.h"

namespace qev::jobs {
namespace {

constexpr auto kCode = std::to_array<uint32_t>({
#include "copy_dimensions.inc"
});
static_assert(sizeof(kCode) == 32);

using Registers = gpu::ProgramRegisters;

// The two descriptors of 4 dwords each, the source and the destination.
constexpr uint32_t kUserDataRegisters = 8;

// 4 vector and 16 scalar registers, and the scalar ones begin with the user data.
constexpr gpu::CsStageRegisters kRegisters = {
    .program = {.addressLow = 0,
                .addressHigh = 0,
                .rsrc1 = Registers::encodeRegisterCounts(4, 16),
                .rsrc2 = Registers::UserSgprs::encode(kUserDataRegisters)},
    .computeNumThreadX = 1,
    .computeNumThreadY = 1,
    .computeNumThreadZ = 1};
static_assert(kRegisters.program.rsrc1 == 0x40 && kRegisters.program.rsrc2 == 0x10);

// The two descriptors arrive as one table that is held in the user-data registers themselves, not
// pointed at. The flags of such a slot count its registers, less one.
constexpr gpu::InputUsageSlot kResourceTable = {
    .usageType = static_cast<uint8_t>(gpu::UsageType::kUserDataValues),
    .apiSlot = 0,
    .startRegister = 0,
    .flags = kUserDataRegisters - 1};
static_assert(kResourceTable.usageType == 0x0A && kResourceTable.flags == 7);

constexpr auto kProgram = gpu::buildComputeBinary(kRegisters, kCode, std::array{kResourceTable});
static_assert(sizeof(kProgram) == sizeof(gpu::ShaderBinaryPreamble) + 152);

// The metadata is for tools: the names of that table, its type and its members.
constexpr auto kNames = std::to_array("S_SRT_DATA\0SrtData\0srt\0srt.src\0srt.ddst");

constexpr auto kBinary = gpu::withMetadata(kProgram, kNames);

}  // namespace

const void* copyShaderBinary() { return &kBinary; }

const gpu::CsStageHeader* loadCopyShader(const void* blob, std::span<std::byte>* placement) {
  gpu::ShaderBinaryInfo info;
  gpu::parseShaderBinary(&info, blob);
  const uint32_t headerSize = static_cast<const gpu::CsStageHeader*>(info.header)->computeSize();

  std::byte* const code =
      takeFront(placement, roundUp(info.codeSize, sizeof(uint64_t)), gpu::kShaderProgramAlignment);
  std::byte* const header = takeFront(placement, headerSize, alignof(gpu::CsStageHeader));
  if (code == nullptr || header == nullptr) {
    return nullptr;
  }
  std::memcpy(code, info.code, info.codeSize);
  auto* loaded = static_cast<gpu::CsStageHeader*>(std::memcpy(header, info.header, headerSize));
  loaded->registers.program.setAddress(gpu::gpuAddress(code));
  return loaded;
}

}  // namespace qev::jobs

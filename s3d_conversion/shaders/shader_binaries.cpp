#include "shaders/shader_binaries.h"

#include <array>

#include "qev/gpu/resource_layout.h"
#include "qev/gpu/shader_binary_builder.h"

namespace qev::s3d {
namespace {

using gpu::UsageType;

constexpr gpu::InputUsageSlot firstSlot(UsageType type, uint8_t startRegister, uint8_t flags = 0) {
  return {static_cast<uint8_t>(type), /*apiSlot=*/0, startRegister, flags};
}

// The one parameter that goes from the vertex program to the pixel program.
constexpr std::array kTextureCoordinate = {gpu::InterpolantSemantic{.semantic = 15, .flags = 0}};

// ---- The vertex program ----

constexpr auto kVertexCode = std::to_array<uint32_t>({
#include "shaders/quad_vertex.inc"
});
static_assert(sizeof(kVertexCode) == 108);

// RSRC1: 12 vector and 24 scalar registers. RSRC2: 8 of the scalar ones hold user data.
constexpr gpu::VsStageRegisters kVertexRegisters = {
    .program = {.addressLow = 0, .addressHigh = 0, .rsrc1 = 0x2C0082, .rsrc2 = 0x10},
    .spiVsOutConfig = 0,      // one parameter
    .spiShaderPosFormat = 4,  // one position of four floats
    .paClVsOutCntl = 0};

constexpr std::array kVertexSlots = {firstSlot(UsageType::kFetchShader, 0),
                                     firstSlot(UsageType::kVertexBufferTable, 2),
                                     firstSlot(UsageType::kConstantBuffer, 4)};

// The position, then the texture coordinate.
constexpr auto kVertexInputs = std::to_array<gpu::VertexInputSemantic>({
    {.semantic = 0, .firstVectorRegister = 4, .numElements = 3, .reserved = 0},
    {.semantic = 1, .firstVectorRegister = 8, .numElements = 2, .reserved = 0},
});

constexpr auto kVertexBinary = gpu::buildVertexBinary(kVertexRegisters, kVertexCode, kVertexSlots,
                                                      kVertexInputs, kTextureCoordinate);
static_assert(sizeof(kVertexBinary) == sizeof(gpu::ShaderBinaryPreamble) + 268);

// ---- The pixel program ----

constexpr auto kPixelCode = std::to_array<uint32_t>({
#include "shaders/conversion_pixel.inc"
});
static_assert(sizeof(kPixelCode) == 540);

// RSRC1: 16 vector and 40 scalar registers. RSRC2: 16 of the scalar ones hold user data.
constexpr gpu::PsStageRegisters kPixelRegisters = {
    .program = {.addressLow = 0, .addressHigh = 0, .rsrc1 = 0x2C0103, .rsrc2 = 0x20},
    .spiShaderZFormat = 0,
    .spiShaderColFormat = 4,  // one colour of 16-bit floats
    .spiPsInputEna = 2,       // perspective-correct barycentrics at the pixel's centre
    .spiPsInputAddr = 2,
    .spiPsInControl = 1,  // one parameter
    .spiBarycCntl = 0,
    .dbShaderControl = 0x10,  // a depth test may run early
    .cbShaderMask = 0xF};

constexpr std::array kPixelSlots = {firstSlot(UsageType::kResource, 0, /*flags=*/3),
                                    firstSlot(UsageType::kSampler, 8),
                                    firstSlot(UsageType::kConstantBuffer, 12)};

constexpr auto kPixelBinary =
    gpu::buildPixelBinary(kPixelRegisters, kPixelCode, kPixelSlots, kTextureCoordinate);
static_assert(sizeof(kPixelBinary) == sizeof(gpu::ShaderBinaryPreamble) + 696);

}  // namespace

const void* vertexShaderBinary() { return kVertexBinary.data(); }

const void* pixelShaderBinary() { return kPixelBinary.data(); }

}  // namespace qev::s3d

#include "shaders/shader_binaries.h"

#include <array>

#include "qev/gpu/resource_layout.h"
#include "qev/gpu/shader_binary_builder.h"

namespace qev::s3d {
namespace {

using gpu::UsageType;
using Registers = gpu::ProgramRegisters;

// What both programs set beside their register counts: round to nearest, flush 32-bit denormals
// but keep 16- and 64-bit ones, and let a clamp turn NaN into 0.
constexpr uint32_t kFloatModes =
    Registers::FloatMode::encode(0xC0) | Registers::NanClamp::encode(true);

constexpr gpu::InputUsageSlot firstSlot(UsageType type, uint8_t startRegister, uint8_t flags = 0) {
  return {static_cast<uint8_t>(type), /*apiSlot=*/0, startRegister, flags};
}

// Both programs come from one source and carry its names, for tools alone: the texture, the
// sampler, the constant block and its members, the pixel program's input with its semantic, the
// entry point and the output. Nothing in the library reads them.
constexpr auto kSourceNames = std::to_array(
    "texture0\0sampler0\0lvhShaderConstants\0coef0\0coef1\0coef2\0coef3\0coef4\0coef5\0coef6\0"
    "lr\0sp_l\0sp_r\0shift\0gain\0gamma\0disp_th\0tex_w\0tex_h\0mvp\0"
    "Input.Texcoord\0TEXCOORD\0main\0S_TARGET_OUTPUT");

// The one parameter that goes from the vertex program to the pixel program.
constexpr std::array kTextureCoordinate = {gpu::InterpolantSemantic{.semantic = 15, .flags = 0}};

// ---- The vertex program ----

constexpr auto kVertexCode = std::to_array<uint32_t>({
#include "shaders/quad_vertex.inc"
});
static_assert(sizeof(kVertexCode) == 108);

// 12 vector and 24 scalar registers, and 8 of the scalar ones hold user data.
constexpr gpu::VsStageRegisters kVertexRegisters = {
    .program = {.addressLow = 0,
                .addressHigh = 0,
                .rsrc1 = Registers::encodeRegisterCounts(12, 24) | kFloatModes,
                .rsrc2 = Registers::UserSgprs::encode(8)},
    .spiVsOutConfig = 0,      // one parameter
    .spiShaderPosFormat = 4,  // one position of four floats
    .paClVsOutCntl = 0};
static_assert(kVertexRegisters.program.rsrc1 == 0x2C0082 && kVertexRegisters.program.rsrc2 == 0x10);

constexpr std::array kVertexSlots = {firstSlot(UsageType::kFetchShader, 0),
                                     firstSlot(UsageType::kVertexBufferTable, 2),
                                     firstSlot(UsageType::kConstantBuffer, 4)};

// The position, then the texture coordinate.
constexpr auto kVertexInputs = std::to_array<gpu::VertexInputSemantic>({
    {.semantic = 0, .firstVectorRegister = 4, .numElements = 3, .reserved = 0},
    {.semantic = 1, .firstVectorRegister = 8, .numElements = 2, .reserved = 0},
});

constexpr auto kVertexBinary =
    gpu::withMetadata(gpu::buildVertexBinary(kVertexRegisters, kVertexCode, kVertexSlots,
                                             kVertexInputs, kTextureCoordinate),
                      kSourceNames);
static_assert(sizeof(kVertexBinary.program) == sizeof(gpu::ShaderBinaryPreamble) + 268);

// ---- The pixel program ----

constexpr auto kPixelCode = std::to_array<uint32_t>({
#include "shaders/conversion_pixel.inc"
});
static_assert(sizeof(kPixelCode) == 540);

// 16 vector and 40 scalar registers, and 16 of the scalar ones hold user data.
constexpr gpu::PsStageRegisters kPixelRegisters = {
    .program = {.addressLow = 0,
                .addressHigh = 0,
                .rsrc1 = Registers::encodeRegisterCounts(16, 40) | kFloatModes,
                .rsrc2 = Registers::UserSgprs::encode(16)},
    .spiShaderZFormat = 0,
    .spiShaderColFormat = 4,  // one colour of 16-bit floats
    .spiPsInputEna = 2,       // perspective-correct barycentrics at the pixel's centre
    .spiPsInputAddr = 2,
    .spiPsInControl = 1,  // one parameter
    .spiBarycCntl = 0,
    .dbShaderControl = 0x10,  // a depth test may run early
    .cbShaderMask = 0xF};
static_assert(kPixelRegisters.program.rsrc1 == 0x2C0103 && kPixelRegisters.program.rsrc2 == 0x20);

constexpr std::array kPixelSlots = {firstSlot(UsageType::kResource, 0, /*flags=*/3),
                                    firstSlot(UsageType::kSampler, 8),
                                    firstSlot(UsageType::kConstantBuffer, 12)};

constexpr auto kPixelBinary = gpu::withMetadata(
    gpu::buildPixelBinary(kPixelRegisters, kPixelCode, kPixelSlots, kTextureCoordinate),
    kSourceNames);
static_assert(sizeof(kPixelBinary.program) == sizeof(gpu::ShaderBinaryPreamble) + 696);

}  // namespace

const void* vertexShaderBinary() { return &kVertexBinary; }

const void* pixelShaderBinary() { return &kPixelBinary; }

}  // namespace qev::s3d

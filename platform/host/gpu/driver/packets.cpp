// The driver's packets that the software GPU executes. They fail only for a bad argument, so each
// is a reliable call.

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "gpu/driver/packet_space.h"
#include "qev/platform/gpu_driver.h"
#include "support/entry.h"

namespace qev {
namespace {

using namespace host::software_gpu;
using gpu_driver::GPU_DRIVER_ERROR_INVALID_ARGUMENT;

// The register blocks of a loaded stage header.

struct Program {
  // The order matters: readBlock copies the header's bytes straight into these fields, and
  // withProgram writes them to four consecutive registers.
  uint32_t low, high, rsrc1, rsrc2;
};

// Starts with the program, so driverWritePsUpdate can read just that part of the same header.
struct PixelBlock {
  Program program;
  uint32_t zFormat, colorFormat, inputEnable, inputAddress, inControl, barycentricControl;
  uint32_t shaderControl, shaderMask;
};

// Starts with the program as well, which is all that driverWriteVsUpdate reads.
struct VertexBlock {
  Program program;
  uint32_t outConfig, positionFormat, outControl;
};

// The fields are all dwords without gaps, so seven dwords, or 28 bytes, are read from the shader's
// header.
struct ComputeBlock {
  Program program;
  uint32_t threadsX, threadsY, threadsZ;
};

// All zero for null.
template <typename Block>
Block readBlock(const void* shader) {
  Block block = {};
  if (shader != nullptr) {
    // Copying bytes asks for no alignment of the header, but sizeof(block) bytes must be readable
    // there.
    std::memcpy(&block, shader, sizeof(block));
  }
  return block;
}

// Starts the packets of a graphics stage. The space is returned unfinished, so the caller can add
// more registers and must call finish itself.
PacketSpace withProgram(uint32_t* dst, uint32_t dwords, uint32_t firstRegister, Program program,
                        uint32_t fetchModifier = 0) {
  constexpr uint32_t kFetchModifierBits = 0x030003C0;
  // The modifier replaces the masked bits as a group: 0x3C1 with a modifier of 0x40 becomes 0x41.
  // A modifier of 0 leaves the register as the header has it.
  if (fetchModifier != 0) {
    program.rsrc1 = (program.rsrc1 & ~kFetchModifierBits) | fetchModifier;
  }
  return PacketSpace(dst, dwords)
      .setRegisters(firstRegister, {program.low, program.high, program.rsrc1, program.rsrc2});
}

// The modifiers mean nothing here. They stay readable, in a NOP behind the packet.
int32_t writeDispatch(uint32_t* dst, uint32_t dwords, Opcode opcode, PacketSpace::Dwords body,
                      uint32_t flags) {
  // Of the flags, only the predicate reaches the header. The compute bit is set for every
  // dispatch.
  const uint32_t headerBits =
      packet_header::kPredicate(flags) | 1u << packet_header::kCompute.shift;
  // A direct dispatch fills 7 dwords: 5 for its packet and 2 for the NOP. A reservation of 8
  // fails, because finish cannot pad a single dword, while 9 works again.
  return PacketSpace(dst, dwords).add(opcode, body, headerBits).add(Opcode::kNop, {flags}).finish();
}

// The last dword of the body in every form of dispatch.
constexpr uint32_t kStartCompute = 1;

// A label is a NOP: its kind, a colour if it has one, and the terminated text.
enum class Label : uint32_t {
  kPush = 0x68750001,
  kPop = 0x68750002,
  kSet = 0x68750003,
  // The kinds with a colour have their text one dword later, so a reader must check the kind
  // before looking for the text.
  kPushWithColor = 0x6875000E,
  kSetWithColor = 0x6875000F,
};

// Builds the whole body first and then adds it as one packet, so a label that does not fit is left
// out entirely.
int32_t writeLabel(uint32_t* dst, uint32_t dwords, Label label, const char* text,
                   PacketSpace::Dwords color = {}) {
  constexpr size_t kMaxKeptLength = 4095;
  if (text == nullptr) {
    return GPU_DRIVER_ERROR_INVALID_ARGUMENT;
  }
  // Longer text is cut and not refused. The length is found by searching for the terminator, so
  // the text must have one.
  const std::string_view kept = std::string_view(text).substr(0, kMaxKeptLength);
  // The final dword added leaves room for a terminator whatever the length: 3 characters take one
  // dword, 4 take two. The vector starts zeroed, so the bytes behind the text are already 0.
  std::vector<uint32_t> body(1 + color.size() + kept.size() / 4 + 1);
  body[0] = static_cast<uint32_t>(label);
  std::ranges::copy(color, body.begin() + 1);
  std::memcpy(&body[1 + color.size()], kept.data(), kept.size());
  return PacketSpace(dst, dwords).add(Opcode::kNop, body).finish();
}

}  // namespace

int32_t gpu_driver::driverWriteIndexedDraw(uint32_t* dst, uint32_t dwords, uint32_t indexCount,
                                           uint64_t indexAddress, uint32_t flags,
                                           uint32_t indexSource) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWriteIndexedDraw");
  constexpr uint32_t kIndicesFromMemory = 0;
  // The index count goes in twice, first as the size of the index buffer and then as the number of
  // indices to draw. Flags and index source are only kept readable in the NOP. Both packets
  // together take 10 dwords.
  return PacketSpace(dst, dwords)
      .add(Opcode::kDrawIndex2,
           {indexCount, low32(indexAddress), high32(indexAddress), indexCount, kIndicesFromMemory},
           packet_header::kPredicate(flags))
      .add(Opcode::kNop, {flags, indexSource, 0})
      .finish();
}

int32_t gpu_driver::driverWriteDispatch(uint32_t* dst, uint32_t dwords, uint32_t x, uint32_t y,
                                        uint32_t z, uint32_t flags) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWriteDispatch");
  return writeDispatch(dst, dwords, Opcode::kDispatchDirect, {x, y, z, kStartCompute}, flags);
}

// The address of the arguments is split into two dwords, low half first, so the packets take 6
// dwords in all.
int32_t gpu_driver::driverWriteDispatchIndirect(uint32_t* dst, uint32_t dwords, uint64_t arguments,
                                                uint32_t flags) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWriteDispatchIndirect");
  return writeDispatch(dst, dwords, Opcode::kDispatchIndirect,
                       {low32(arguments), high32(arguments), kStartCompute}, flags);
}

// The opcode is the same as for driverWriteDispatchIndirect, but an offset of one dword replaces
// the address of two. The body's length is therefore what tells the two forms apart.
int32_t gpu_driver::driverWriteDispatchIndirect7(uint32_t* dst, uint32_t dwords,
                                                 uint32_t dataOffset, uint32_t flags) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWriteDispatchIndirect7");
  return writeDispatch(dst, dwords, Opcode::kDispatchIndirect, {dataOffset, kStartCompute}, flags);
}

int32_t gpu_driver::driverWritePsSetup(uint32_t* dst, uint32_t dwords, const void* shader) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWritePsSetup");
  // Null is allowed for the pixel stage: the block is then all zero, and every register below is
  // still written, with 0. The packets take 26 dwords either way.
  const auto block = readBlock<PixelBlock>(shader);
  return withProgram(dst, dwords, SPI_SHADER_PGM_LO_PS, block.program)
      .setRegisters(SPI_SHADER_Z_FORMAT, {block.zFormat, block.colorFormat})
      .setRegisters(SPI_PS_INPUT_ENA, {block.inputEnable, block.inputAddress})
      .setRegisters(SPI_PS_IN_CONTROL, {block.inControl})
      .setRegisters(SPI_BARYC_CNTL, {block.barycentricControl})
      .setRegisters(DB_SHADER_CONTROL, {block.shaderControl})
      .setRegisters(CB_SHADER_MASK, {block.shaderMask})
      .finish();
}

// Writes only the four program registers, in 6 dwords. The other pixel registers keep what an
// earlier setup gave them, so the new shader must suit those. Null writes zeros, as in
// driverWritePsSetup.
int32_t gpu_driver::driverWritePsUpdate(uint32_t* dst, uint32_t dwords, const void* shader) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWritePsUpdate");
  return withProgram(dst, dwords, SPI_SHADER_PGM_LO_PS, readBlock<Program>(shader)).finish();
}

int32_t gpu_driver::driverWriteVsSetup(uint32_t* dst, uint32_t dwords, const void* shader,
                                       uint32_t fetchModifier) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWriteVsSetup");
  // Unlike the pixel stage, the vertex stage cannot be cleared with null. Nothing is written in
  // that case, not even padding.
  if (shader == nullptr) {
    return GPU_DRIVER_ERROR_INVALID_ARGUMENT;
  }
  const auto block = readBlock<VertexBlock>(shader);
  // The modifier changes only the copy of the first resource register that goes into the packet.
  // The shader's header stays as it is.
  return withProgram(dst, dwords, SPI_SHADER_PGM_LO_VS, block.program, fetchModifier)
      .setRegisters(SPI_VS_OUT_CONFIG, {block.outConfig})
      .setRegisters(SPI_SHADER_POS_FORMAT, {block.positionFormat})
      .setRegisters(PA_CL_VS_OUT_CNTL, {block.outControl})
      .finish();
}

// Swaps the program and leaves the output registers of the last driverWriteVsSetup in place, so
// both shaders must export alike. The modifier is applied afresh, because the whole resource
// register is written again.
int32_t gpu_driver::driverWriteVsUpdate(uint32_t* dst, uint32_t dwords, const void* shader,
                                        uint32_t fetchModifier) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWriteVsUpdate");
  if (shader == nullptr) {
    return GPU_DRIVER_ERROR_INVALID_ARGUMENT;
  }
  return withProgram(dst, dwords, SPI_SHADER_PGM_LO_VS, readBlock<Program>(shader), fetchModifier)
      .finish();
}

int32_t gpu_driver::driverWriteCsSetup(uint32_t* dst, uint32_t dwords, const void* shader,
                                       uint32_t modifier) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWriteCsSetup");
  // No modifier is supported for compute, so anything but 0 is refused before a dword is written.
  if (shader == nullptr || modifier != 0) {
    return GPU_DRIVER_ERROR_INVALID_ARGUMENT;
  }
  const auto block = readBlock<ComputeBlock>(shader);
  // The compute stage has its address and its resource registers in two separate places, so
  // withProgram, which writes four in a row, does not fit here. The three packets take 13 dwords.
  return PacketSpace(dst, dwords)
      .setRegisters(COMPUTE_PGM_LO, {block.program.low, block.program.high})
      .setRegisters(COMPUTE_PGM_RSRC1, {block.program.rsrc1, block.program.rsrc2})
      .setRegisters(COMPUTE_NUM_THREAD_X, {block.threadsX, block.threadsY, block.threadsZ})
      .finish();
}

// A text of 3 characters takes 3 dwords: the header, the kind and the text with its terminator.
int32_t gpu_driver::driverWriteMarker(uint32_t* dst, uint32_t dwords, const char* text) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWriteMarker");
  return writeLabel(dst, dwords, Label::kSet, text);
}

// The colour is stored unchanged between the kind and the text, which makes the packet one dword
// longer than that of driverWriteMarker.
int32_t gpu_driver::driverWriteMarkerWithColor(uint32_t* dst, uint32_t dwords, const char* text,
                                               uint32_t color) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWriteMarkerWithColor");
  return writeLabel(dst, dwords, Label::kSetWithColor, text, {color});
}

int32_t gpu_driver::driverWritePushMarker(uint32_t* dst, uint32_t dwords, const char* text) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWritePushMarker");
  return writeLabel(dst, dwords, Label::kPush, text);
}

int32_t gpu_driver::driverWritePushMarkerWithColor(uint32_t* dst, uint32_t dwords, const char* text,
                                                   uint32_t color) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWritePushMarkerWithColor");
  return writeLabel(dst, dwords, Label::kPushWithColor, text, {color});
}

int32_t gpu_driver::driverWritePopMarker(uint32_t* dst, uint32_t dwords) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::driverWritePopMarker");
  return writeLabel(dst, dwords, Label::kPop, "");
}

// Plain drawing: no blending, culling, depth, multisampling or further stages, one instance, and
// scissors that cut nothing off.
uint32_t gpu_driver::driverWriteInitialState(uint32_t* dst, uint32_t dwords) {
  constexpr uint32_t kAllChannels = 0xFFFFFFFF;
  constexpr uint32_t kCopyColor = 0xCC0010;
  constexpr uint32_t kFilledWithoutCulling = 0x240;
  if (host::enterReliableCall("gpu_driver::driverWriteInitialState") != 0) {
    // The result is a number of dwords and not an error code, so every failure is reported as 0.
    return 0;
  }
  // The packets below take 49 dwords, so a smaller reservation fails, and so does one of 50.
  PacketSpace space(dst, dwords);
  for (const uint32_t scissor : {PA_SC_SCREEN_SCISSOR_TL, PA_SC_WINDOW_SCISSOR_TL,
                                 PA_SC_GENERIC_SCISSOR_TL, PA_SC_VPORT_SCISSOR_0_TL}) {
    // The two corners of a scissor are neighbouring registers, so one packet sets both.
    space.setRegisters(scissor, {0, kWidestCorner});
  }
  for (const uint32_t off :
       {DB_DEPTH_CONTROL, PA_SC_AA_CONFIG, VGT_SHADER_STAGES_EN, VGT_GS_MODE}) {
    space.setRegisters(off, {0});
  }
  // Eight consecutive registers, one blend control for each colour target.
  space.setRegisters(CB_BLEND0_CONTROL, {0, 0, 0, 0, 0, 0, 0, 0})
      .setRegisters(CB_TARGET_MASK, {kAllChannels})
      .setRegisters(CB_COLOR_CONTROL, {kCopyColor})
      .setRegisters(PA_SU_SC_MODE_CNTL, {kFilledWithoutCulling})
      .add(Opcode::kNumInstances, {1});
  // Padding has filled the whole reservation by now, so its full size is returned and not just the
  // length of the packets.
  return space.finish() == 0 ? dwords : 0;
}

}  // namespace qev

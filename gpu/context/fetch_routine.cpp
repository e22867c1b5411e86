// The machine code of fetch shaders.

#include <algorithm>
#include <bit>
#include <span>

#include "addressing/arithmetic.h"
#include "qev/gpu/fetch_shader.h"
#include "qev/gpu/resource_layout.h"

namespace qev::gpu {
namespace {

// A descriptor spans four dwords of the table and four scalar registers, so this one constant
// strides through both.
constexpr uint32_t kDescriptorDwords = 4;

// Where a wave finds its indices among the vector registers.
constexpr uint32_t kVertexIndex = 0;
constexpr uint32_t kInstanceIndex = 3;

// Writes the few GPU instructions that the routines consist of.
class Assembler {
 public:
  // The caller must provide room for all that is emitted, since no method checks a bound.
  // fetchShaderSizeFor() and fetchStoreExtraSize() tell how much that is.
  explicit Assembler(uint32_t* dst) : next_(dst) {}

  // v_add_i32 vgpr, vcc, sgpr, vgpr
  void addScalar(uint32_t vgpr, uint32_t sgpr) {
    using Destination = RegisterField<17, 8>;
    using VectorSource = RegisterField<9, 8>;
    emit(0x4A000000 | Destination::encode(vgpr) | VectorSource::encode(vgpr) | sgpr);
  }

  // s_mov_b32 sgpr, value
  void moveLiteral(uint32_t sgpr, uint32_t value) {
    using Destination = RegisterField<16, 7>;
    // The value follows as a dword of its own, so one move takes two dwords.
    emit(0xBE8003FF | Destination::encode(sgpr));
    emit(value);
  }

  // s_load_dwordx4 sgpr, tableSgpr, 4 * slot
  void loadDescriptor(uint32_t sgpr, uint32_t tableSgpr, uint32_t slot) {
    using Destination = RegisterField<15, 7>;
    using BasePair = RegisterField<9, 6>;
    using DwordOffset = RegisterField<0, 8>;
    // The base is encoded as a register pair, so the table pointer has to start at an even
    // register: s2 becomes pair 1. The offset counts dwords in eight bits, which makes slot 63, at
    // offset 252, the last one it can express.
    emit(0xC0800100 | Destination::encode(sgpr) | BasePair::encode(tableSgpr / 2) |
         DwordOffset::encode(kDescriptorDwords * slot));
  }

  // buffer_load_format_x to _xyzw vgpr, indexVgpr, descriptorSgpr, 0 idxen
  void loadElement(uint32_t vgpr, uint32_t components, uint32_t indexVgpr,
                   uint32_t descriptorSgpr) {
    using Operation = RegisterField<18, 7>;
    // The operation number is the component count less one, so an input needs at least one
    // component.
    emit(0xE0002000 | Operation::encode(components - 1));
    emit(bufferOperands(vgpr, indexVgpr, descriptorSgpr));
  }

  // buffer_store_dword vgpr, kVertexIndex, descriptorSgpr, 0 idxen offset:offset slc
  void storeDword(uint32_t vgpr, uint32_t offset, uint32_t descriptorSgpr) {
    using Offset = RegisterField<0, 12>;
    using SystemCoherent = RegisterFlag<22>;
    // The offset is in bytes and has twelve bits, so 4092 is the last dword that can be reached.
    emit(0xE0702000 | Offset::encode(offset));
    emit(bufferOperands(vgpr, kVertexIndex, descriptorSgpr) | SystemCoherent::encode(true));
  }

  // s_waitcnt lgkmcnt(0)
  void waitForScalarLoads() { emit(0xBF8C007F); }

  // s_waitcnt 0
  void waitForAll() { emit(0xBF8C0000); }

  // s_setpc_b64 s[0:1]
  void returnToProgram() { emit(0xBE802000); }

  void emit(uint32_t word) { *next_++ = word; }

 private:
  // Second dword of both buffer instructions. The descriptor is named by its group of four
  // registers, so s12 becomes 3 and the register must be a multiple of four. The index register
  // sits unshifted in the low bits.
  static uint32_t bufferOperands(uint32_t dataVgpr, uint32_t indexVgpr, uint32_t descriptorSgpr) {
    using DescriptorQuad = RegisterField<16, 5>;
    using Data = RegisterField<8, 8>;
    constexpr uint32_t kNoScalarOffset = 0x80000000;
    return kNoScalarOffset | DescriptorQuad::encode(descriptorSgpr / kDescriptorDwords) |
           Data::encode(dataVgpr) | indexVgpr;
  }

  uint32_t* next_;
};

// If several slots have the usage type, the last one wins. UINT32_MAX means that the program
// declares no vertex buffer table.
uint32_t findTableRegister(const FetchShaderBuildInfo& info) {
  uint32_t sgpr = UINT32_MAX;
  for (const InputUsageSlot& slot : std::span(info.slots, info.slotCount)) {
    if (static_cast<UsageType>(slot.usageType) == UsageType::kVertexBufferTable) {
      sgpr = slot.startRegister;
    }
  }
  return sgpr;
}

// The remap table lists semantics by slot, so this searches it backwards: with {5, 2, 7}, semantic
// 2 lies in slot 1. Of duplicates the first counts.
uint32_t vertexBufferSlot(const FetchShaderBuildInfo& info, uint32_t semantic) {
  if (info.remapCount == 0) {
    return semantic;
  }
  const std::span table(info.remapTable, info.remapCount);
  return static_cast<uint32_t>(std::ranges::find(table, semantic) - table.begin());
}

// Inputs beyond the end of the mode table, or without one, are fetched by vertex index.
uint32_t indexRegister(const FetchShaderBuildInfo& info, uint32_t input) {
  const bool hasMode = info.modeTable != nullptr && input < info.modeCount;
  switch (hasMode ? info.modeTable[input] : FetchMode::kVertex) {
    case FetchMode::kInstance:
      return kInstanceIndex;
    case FetchMode::kInstanceStep0:
      // In the local stage both stepped modes read register 2. Elsewhere they read registers 1 and
      // 2.
      return info.stageKind == FetchStageKind::kLocal ? 2 : 1;
    case FetchMode::kInstanceStep1:
      return 2;
    default:
      return kVertexIndex;
  }
}

// The word behind the code says how many slots of the table the routine may read.
void writeEnding(Assembler& code, const FetchShaderBuildInfo& info) {
  // The program may use the vertex registers right after the return, so the loads still under way
  // have to finish first.
  code.waitForAll();
  code.returnToProgram();
  // With a remap table the slots are positions in that table, so its length is the bound.
  code.emit(info.remapCount != 0 ? info.remapCount : info.inputCount);
}

// The wait, the return and the word behind them.
constexpr uint32_t kEndingDwords = 3;
constexpr uint32_t kBufferAccessDwords = 2;
// appendFetchStoreCode() writes over the return and the word behind it.
constexpr uint32_t kReplacedDwords = 2;

}  // namespace

// Gives bytes and has to agree dword for dword with what writeFetchShader() emits, because
// appendFetchStoreCode() finds the ending from this size. Five inputs in groups of two with a
// vertex offset take 1 + 15 + 3 + 3 = 22 dwords, or 88 bytes.
uint32_t fetchShaderSizeFor(uint32_t inputCount, uint32_t loadsPerGroup, bool hasVertexOffset,
                            bool hasInstanceOffset) {
  const auto waits = static_cast<uint32_t>(divideRoundingUp(inputCount, loadsPerGroup));
  const uint32_t loads = inputCount * (1 + kBufferAccessDwords);
  return 4 * (hasVertexOffset + hasInstanceOffset + loads + waits + kEndingDwords);
}

void writeFetchShader(uint32_t* dst, const FetchShaderBuildInfo* info) {
  Assembler code(dst);
  // Zero means that there is no offset. No offset can arrive in s0 anyway, as s[0:1] holds the
  // return address.
  if (info->vertexOffsetSgpr != 0) {
    code.addScalar(kVertexIndex, info->vertexOffsetSgpr);
  }
  if (info->instanceOffsetSgpr != 0) {
    code.addScalar(kInstanceIndex, info->instanceOffsetSgpr);
  }

  // Every group loads its descriptors into the same registers.
  const uint32_t tableSgpr = findTableRegister(*info);
  // Five inputs with two loads per group run as groups of 2, 2 and 1, each with a single wait.
  for (uint32_t first = 0; first < info->inputCount; first += info->loadsPerGroup) {
    const uint32_t count = std::min<uint32_t>(info->loadsPerGroup, info->inputCount - first);
    const VertexInputSemantic* group = info->inputs + first;
    for (uint32_t i = 0; i < count; ++i) {
      code.loadDescriptor(info->firstSgpr + i * kDescriptorDwords, tableSgpr,
                          vertexBufferSlot(*info, group[i].semantic));
    }
    // The buffer loads read these registers as descriptors, so they must not start before the
    // scalar loads have filled them.
    code.waitForScalarLoads();
    for (uint32_t i = 0; i < count; ++i) {
      code.loadElement(group[i].firstVectorRegister, group[i].numElements,
                       indexRegister(*info, first + i), info->firstSgpr + i * kDescriptorDwords);
    }
  }
  writeEnding(code, *info);
}

// Extends a finished routine in place. For 88 bytes writing starts at dword 20, so the wait at
// dword 19 survives and the fetched values have arrived before they are stored.
void appendFetchStoreCode(uint32_t* routine, const FetchShaderBuildInfo* info,
                          const uint32_t descriptor[4], uint32_t inputMask) {
  Assembler code(routine + info->size / 4 - kReplacedDwords);
  // The fetches are done by now, so the registers of the first group are free for the target's
  // descriptor.
  for (uint32_t i = 0; i < kDescriptorDwords; ++i) {
    code.moveLiteral(info->firstSgpr + i, descriptor[i]);
  }
  // Stored components are packed without gaps, and inputs outside the mask take no space. With
  // sizes 3, 2 and 4 and mask 0b101, the first input goes to offsets 0 to 8 and the third to 12 to
  // 24.
  uint32_t offset = 0;
  for (const VertexInputSemantic& input : std::span(info->inputs, info->inputCount)) {
    const uint32_t components = (inputMask & 1) != 0 ? input.numElements : 0;
    for (uint32_t component = 0; component < components; ++component) {
      code.storeDword(input.firstVectorRegister + component, offset, info->firstSgpr);
      offset += 4;
    }
    inputMask >>= 1;
  }
  writeEnding(code, *info);
}

// This mask has one bit per stored dword, unlike the mask of inputs above. Seven bits give 8 + 14
// + 3 - 2 = 23 dwords, or 92 bytes, on top of the routine's own size.
uint32_t fetchStoreExtraSize(uint32_t componentMask) {
  constexpr uint32_t kMoveDwords = 2 * kDescriptorDwords;
  const uint32_t stores = kBufferAccessDwords * std::popcount(componentMask);
  return 4 * (kMoveDwords + stores + kEndingDwords - kReplacedDwords);
}

}  // namespace qev::gpu

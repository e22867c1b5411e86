#include "gpu/processor/draw.h"

namespace qev::host::software_gpu {

void setIndexState(RegisterFile& registers, const Packet& packet) {
  switch (packet.opcode) {
    case Opcode::kIndexType:
      registers[VGT_INDEX_TYPE] = packet[0];
      break;
    case Opcode::kIndexBase:
      registers[VGT_DMA_BASE] = packet[0];
      registers[VGT_DMA_BASE_HI] = packet[1];
      break;
    case Opcode::kIndexBufferSize:
      registers[VGT_DMA_MAX_SIZE] = packet[0];
      break;
    default:
      registers[VGT_NUM_INSTANCES] = packet[0];
  }
}

Draw describeDraw(const RegisterFile& registers, const Packet& packet) {
  constexpr Bits kWideIndices{0};
  return {.indexAddress = packet.address(1),
          .indexCount = packet[3],
          .bytesPerIndex = kWideIndices(registers[VGT_INDEX_TYPE]) != 0 ? 4u : 2u,
          .instances = registers[VGT_NUM_INSTANCES]};
}

void runDraw(const RegisterFile&, const Draw& draw) {
  throwFault(FaultKind::kUnhandledDraw, "nothing handles a draw of %u indices", draw.indexCount);
}

}  // namespace qev::host::software_gpu

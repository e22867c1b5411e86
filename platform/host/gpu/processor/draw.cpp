/*
 * Draws indexed triangle lists. setIndexState() keeps index and instance settings in registers,
 * describeDraw() joins them with the packet's own address and count, and runDraw() reads all
 * indices and shades all vertices before it draws the triangles in order.
 */
#include "gpu/processor/draw.h"

#include <cstring>
#include <span>
#include <vector>

#include "gpu/drawing/plain_state.h"
#include "gpu/drawing/shader_stages.h"
#include "gpu/memory.h"

namespace qev::host::software_gpu {
namespace {

std::vector<uint32_t> readIndices(const Draw& draw) {
  const std::span<const std::byte> stored =
      visibleBytes(draw.indexAddress, uint64_t{draw.indexCount} * draw.bytesPerIndex);
  std::vector<uint32_t> indices(draw.indexCount);
  for (size_t i = 0; i < indices.size(); ++i) {
    // A 16-bit index fills only the low half on a little-endian host; the vector has already
    // zeroed the rest.
    std::memcpy(&indices[i], &stored[i * draw.bytesPerIndex], draw.bytesPerIndex);
  }
  return indices;
}

}  // namespace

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
      // Any other opcode ends up here, so the caller must pass only index and instance packets.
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

void runDraw(const RegisterFile& registers, const Draw& draw) {
  requirePlainState(registers);
  const std::vector<Vertex> vertices = shadeVertices(registers, readIndices(draw));
  PixelStage pixels(registers);
  // Vertices that do not complete a triangle are ignored: eight give two triangles.
  for (std::span rest(vertices); rest.size() >= 3; rest = rest.subspan(3)) {
    pixels.drawTriangle(rest.first<3>());
  }
}

}  // namespace qev::host::software_gpu

/*
 * Adds to the common command processor what the draw and constant engines need to keep in step,
 * and the constant engine's RAM. They share EngineCounters: the constant engine raises
 * `constantLead` and the draw engine lowers it. Each waits by returning true from mustWait(), and
 * once a wait is over execute() has nothing left to do for it.
 */
#include "gpu/processor/graphics_engines.h"

#include <algorithm>
#include <cinttypes>

#include "gpu/memory.h"

namespace qev::host::software_gpu {

bool DrawEngine::mustWait(const Packet& packet) {
  if (packet.opcode != Opcode::kWaitOnCeCounter) {
    return CommandProcessor::mustWait(packet);
  }
  // Kept for the constant engine, which uses it to detect that neither can go on.
  counters_.drawEngineIsAtWait = !counters_.drawEngineMayPass();
  return counters_.drawEngineIsAtWait;
}

void DrawEngine::execute(const Packet& packet, CommandStream& stream) {
  if (packet.opcode == Opcode::kIncrementDeCounter) {
    --counters_.constantLead;
  } else if (packet.opcode == Opcode::kDrawIndex2 && observer) {
    // The observer takes the place of the draw, which is not executed.
    observer(registers());
  } else if (packet.opcode != Opcode::kWaitOnCeCounter) {
    CommandProcessor::execute(packet, stream);
  }
}

bool ConstantEngine::mustWait(const Packet& packet) {
  if (packet.opcode != Opcode::kWaitOnDeCounterDiff) {
    return CommandProcessor::mustWait(packet);
  }
  // With a limit of 3, a lead of 2 passes and a lead of 3 waits. The comparison is signed, so a
  // negative lead passes too.
  if (counters_.constantLead < packet[0]) {
    return false;
  }
  // The flag dates from the draw engine's last attempt, and the lead may have grown since, so it
  // is tested again. A limit of 0 at a lead of 0 ends here.
  if (counters_.drawEngineIsAtWait && !counters_.drawEngineMayPass()) {
    throwFault(FaultKind::kBadPacket, "the draw and constant engines wait for each other");
  }
  return true;
}

void ConstantEngine::execute(const Packet& packet, CommandStream& stream) {
  constexpr Bits kRamOffset{0, 16};
  constexpr Bits kDumpDwords{0, 15};
  switch (packet.opcode) {
    case Opcode::kWriteConstRam: {
      const std::span<const uint32_t> data = packet.from(1);
      std::ranges::copy(data, ramDwords(kRamOffset(packet[0]), data.size()).begin());
      return;
    }
    case Opcode::kDumpConstRam: {
      const uint32_t count = kDumpDwords(packet[1]);
      const std::span<uint32_t> data = ramDwords(kRamOffset(packet[0]), count);
      std::ranges::copy(data, visibleDwords(packet.qword(2), count).begin());
      return;
    }
    case Opcode::kIncrementCeCounter:
      ++counters_.constantLead;
      return;
    case Opcode::kWaitOnDeCounterDiff:
      return;
    case Opcode::kNop:
    case Opcode::kRewind:
    case Opcode::kCondExec:
    case Opcode::kIndirectBufferConst:
    case Opcode::kWriteData:
      return CommandProcessor::execute(packet, stream);
    default:
      throwFault(FaultKind::kBadPacket, "the constant engine has no packet 0x%02X",
                 static_cast<uint32_t>(packet.opcode));
  }
}

std::span<uint32_t> ConstantEngine::ramDwords(uint32_t byteOffset, uint64_t count) {
  if (count == 0) {
    return {};
  }
  // The RAM has 12288 dwords: at offset 0xBFFC one dword fits and two fault.
  if (byteOffset % 4 != 0 || byteOffset / 4 + count > ram_.size()) {
    throwFault(FaultKind::kBadAccess, "%" PRIu64 " dwords at 0x%X are not in the constant RAM",
               count, byteOffset);
  }
  return std::span(ram_).subspan(byteOffset / 4, count);
}

}  // namespace qev::host::software_gpu

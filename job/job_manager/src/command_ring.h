#pragma once

#include <cstdint>

#include "qev/gpu/dispatch_command_buffer.h"

namespace qev::jobs {

// A command buffer over a compute queue's ring. Its window ends where the ring does, or earlier
// where there are dwords that the GPU has not read, so no writer can overwrite those.
class CommandRing : public gpu::DispatchCommandBuffer {
 public:
  // Dwords since the queue was mapped. Unlike a pointer, it tells one lap from the next.
  using Position = uint64_t;

  Position position() const { return lapStart_ + (cursor - begin); }
  uint32_t* at(Position position) const { return begin + position % sizeInDwords; }

  // Goes back to write over packets that the GPU has not been told of.
  void moveBackTo(Position position);

  // Notes that the GPU is about to be told of everything before `position`, and returns the offset
  // for the doorbell.
  uint32_t announce(Position position);

  // How far the GPU has read, from the ring offset that it keeps in `*readPointer`.
  Position readPosition(uint32_t* readPointer) const;

  // Opens a window of `dwords`. It wraps if they do not fit before the ring's end, and waits for
  // the GPU if they are unread. False for more than a quarter of the ring, which only an absurd
  // marker asks for: that might have to wait for packets which the GPU has not been told of.
  bool makeRoom(uint32_t dwords, uint32_t* readPointer);

 private:
  uint32_t dwordsToRingEnd() const { return sizeInDwords - static_cast<uint32_t>(cursor - begin); }
  void waitForWindow(uint32_t dwords, uint32_t* readPointer);

  Position lapStart_ = 0;
  Position announced_ = 0;
};

}  // namespace qev::jobs

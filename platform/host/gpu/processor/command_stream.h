#pragma once

#include <cstdint>
#include <deque>

namespace qev::host::software_gpu {

// Where an engine reads its packets: the buffers queued for it, one after the other, with the
// indirect buffers that it has entered in front of them. No packet spans two buffers.
class CommandStream {
 public:
  struct Buffer {
    uint64_t address;  // Of the next dword.
    uint32_t dwords;   // That are left.
    uint32_t depth;    // 0 if it was queued.
  };

  void append(uint64_t address, uint32_t dwords);

  bool empty() const { return buffers_.empty(); }

  // How much of what was appended is still unread, which gives a ring its read pointer.
  uint64_t queuedDwords() const;

  // The rest is for the command processor. All but the last act on the current buffer.

  const Buffer& current() const { return buffers_.front(); }
  void skip(uint32_t dwords);
  void skipRest() { skip(current().dwords); }
  // Runs another buffer next. A chained one takes the place of what is left of this one.
  void enter(uint64_t address, uint32_t dwords, bool chained);
  void dropFinishedBuffers();

 private:
  std::deque<Buffer> buffers_;
};

}  // namespace qev::host::software_gpu

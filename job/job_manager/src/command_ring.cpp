#include "command_ring.h"

#include <algorithm>
#include <atomic>

#include "qev/platform/kernel.h"

namespace qev::jobs {
namespace {

constexpr uint32_t kPollMicroseconds = 50;

}  // namespace

void CommandRing::moveBackTo(Position position) {
  cursor = at(position);
  if (position < lapStart_) {
    lapStart_ -= sizeInDwords;
    end = begin + sizeInDwords;  // we have been through here, so it is ours
  }
}

uint32_t CommandRing::announce(Position position) {
  announced_ = position;
  return position % sizeInDwords;
}

CommandRing::Position CommandRing::readPosition(uint32_t* readPointer) const {
  // The GPU never passes the doorbell, and is always less than a lap behind it.
  const uint32_t offset = std::atomic_ref(*readPointer).load();
  return announced_ - (announced_ - offset) % sizeInDwords;
}

bool CommandRing::makeRoom(uint32_t dwords, uint32_t* readPointer) {
  if (dwords > sizeInDwords / 4) {
    return false;
  }
  if (const uint32_t tail = dwordsToRingEnd(); tail < dwords) {
    waitForWindow(tail, readPointer);
    insertNop(tail);
    cursor = begin;
    lapStart_ += sizeInDwords;
  }
  waitForWindow(dwords, readPointer);
  return true;
}

void CommandRing::waitForWindow(uint32_t dwords, uint32_t* readPointer) {
  const auto freeDwords = [&] { return readPosition(readPointer) + sizeInDwords - position(); };
  while (freeDwords() < dwords) {
    kernel::sleepMicroseconds(kPollMicroseconds);
  }
  end = cursor + std::min<uint64_t>(freeDwords(), dwordsToRingEnd());
}

}  // namespace qev::jobs

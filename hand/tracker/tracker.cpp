// The layout of the tracker's memory, and its list of hands.
#include "tracker/tracker.h"

#include <algorithm>
#include <memory>
#include <new>

namespace qev::hand {

// Divides one block of memory into the list header, the hand slots, a gap, the sample storage of
// each hand and the frame buffers, then keeps the live hands packed at the front of the slots. The
// size computed here must add up the same pieces that setup takes, for the same number of samples
// per hand. Lookups by index or id end in one range check, which removal relies on as well.
size_t HandTracker::getWorkSize(int32_t maxHands, int32_t samples) {
  if (maxHands < 1 || samples < 1) {
    return 0;
  }
  const size_t handBytes = kTrackBytes + HandTrack::getStorageSize(samples);
  return kTrackListBytes + maxHands * handBytes + kGapBytes + getBufferSize(samples);
}

bool HandTracker::setup(int32_t maxHands, int32_t width, int32_t height, int32_t pitch,
                        void* memory) {
  if (maxHands < 1 || width < 1 || height < 1 || pitch < 0 || memory == nullptr) {
    return false;
  }
  setMaxHands(maxHands);

  MemoryCursor cursor(memory);
  void* header = cursor.takeBytes(kTrackListBytes);
  HandTrack* slots = cursor.take<HandTrack>(maxHands);
  cursor.takeBytes(kGapBytes);
  // The block is raw memory, so the header and the slots must be constructed before bindStorage is
  // called on a hand.
  list_ = new (header) TrackList{.capacity = maxHands, .slots = slots, .live = slots, .count = 0};
  std::uninitialized_default_construct_n(slots, maxHands);

  const int32_t samples = getSamplesPerHand();
  for (HandTrack& track : std::span(slots, maxHands)) {
    if (!track.bindStorage(samples, cursor.takeBytes(HandTrack::getStorageSize(samples)))) {
      return false;
    }
  }
  // The buffers take what follows the last hand's storage.
  return setupBuffers(width, height, pitch, cursor.position());
}

void HandTracker::processImage(const uint8_t* image) {
  setImage(image);
  // Pruning reads the counters as the previous frame left them, so it must come before they
  // advance.
  pruneTracks();
  updateCounters();
}

bool HandTracker::removeTrackAt(int32_t index) {
  // This also catches the -1 that findTrackIndex gives for an unknown id.
  if (getTrack(index) == nullptr) {
    return false;
  }
  const std::span<HandTrack> tail = getTracks().subspan(index);
  // Source and destination overlap, which a forward copy allows because the destination starts
  // first. For the last hand nothing is copied.
  std::copy(tail.begin() + 1, tail.end(), tail.begin());
  --list_->count;
  return true;
}

HandTrack* HandTracker::getTrack(int32_t index) const {
  return index >= 0 && index < getTrackCount() ? &getTracks()[index] : nullptr;
}

int32_t HandTracker::findTrackIndex(uint32_t id) const {
  const std::span<HandTrack> tracks = getTracks();
  const auto found = std::find_if(tracks.begin(), tracks.end(),
                                  [id](const HandTrack& track) { return track.getId() == id; });
  return found == tracks.end() ? -1 : static_cast<int32_t>(found - tracks.begin());
}

}  // namespace qev::hand

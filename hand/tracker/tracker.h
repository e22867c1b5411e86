#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "state/context.h"
#include "state/hand_track.h"
#include "state/work_memory.h"

namespace qev::hand {

// Normalised to the image.
struct Box {
  float centreX;
  float centreY;
  float width;
  float height;
};

#pragma pack(push, 4)

// The live hands fill the first slots, in the order in which they were added.
struct TrackList {
  int32_t capacity;
  HandTrack* slots;
  HandTrack* live;  // stays at the first slot
  int32_t count;
};

// The object at the start of the work memory: the list of hands, and what a frame does to it.
class HandTracker : public HandTrackerContext {
 public:
  ~HandTracker() override { list_ = nullptr; }

  // The memory that setup() needs, which does not include this object. 0 for a count below 1.
  static size_t getWorkSize(int32_t maxHands, int32_t samples);

  // Lays out an empty list for the current `samplesPerHand` and `pixelFormat`. Everything below
  // needs this to have succeeded.
  bool setup(int32_t maxHands, int32_t width, int32_t height, int32_t pitch, void* memory);

  // Begins a frame: takes the image, prunes the list and advances the counters. Both go by what
  // the previous frame found.
  virtual void processImage(const uint8_t* image);
  void pruneTracks();
  void updateCounters();

  // Follows a hand into the current image. The two that look a hand up return 1 when there is no
  // such hand, else 0.
  void updateTrack(HandTrack& track);
  int32_t updateTrackAt(int32_t index);
  int32_t updateTrackById(uint32_t id);
  void updateAllTracks();

  // Seeds a hand from the current image. Refuses a rectangle that is out of range, overlaps a hand,
  // finds the list full or gets no grid; only the last of these uses up an id.
  bool addHand(float x, float y, float width, float height);

  // Lays the grid over the hand's window. Fails when it does not fit the hand's arrays.
  bool setupGrid(HandTrack& track) const;

  // Whether the intersection covers more than `limit` of either box. An empty box overlaps nothing.
  static bool overlaps(const Box& a, const Box& b, float limit);
  static Box boxOf(const HandTrack& track);

  // Removal moves the later hands down, so a pointer to one of them then means another hand.
  bool removeTrackAt(int32_t index);
  bool removeTrack(uint32_t id) { return removeTrackAt(findTrackIndex(id)); }
  void clearTracks() { list_->count = 0; }

  // These give null, or an index of -1, when there is no such hand.
  HandTrack* getTrack(int32_t index) const;
  HandTrack* findTrack(uint32_t id) const { return getTrack(findTrackIndex(id)); }
  int32_t findTrackIndex(uint32_t id) const;

  bool hasTrack(uint32_t id) const { return findTrack(id) != nullptr; }
  int32_t getTrackCount() const { return list_->count; }
  std::span<HandTrack> getTracks() const { return {list_->live, list_->live + list_->count}; }

 private:
  void removeExpiredTracks();
  void suppressOverlapsWith(int32_t index);

  TrackList* list_ = nullptr;
  uint32_t nextId_ = 0;
};

#pragma pack(pop)

static_assert(sizeof(TrackList) <= kTrackListBytes && alignof(TrackList) == kWorkAlignment);
static_assert(sizeof(HandTracker) <= kTrackerBytes && alignof(HandTracker) == kWorkAlignment);

}  // namespace qev::hand

/*
 * Keeps one hand's scalar state together with six per-sample arrays that live in memory the hand
 * does not own. bindStorage must come first, since copying and resetting write through the array
 * pointers. Assignment then moves a hand between slots while each slot keeps its own arrays.
 */
#include "state/hand_track.h"

namespace qev::hand {

HandTrack& HandTrack::operator=(const HandTrack& source) {
  if (this == &source) {
    return *this;
  }
  state_ = source.state_;
  // The copies below take their length from this, so the slot's own storage must hold as many
  // samples as the source.
  sampleCapacity_ = source.sampleCapacity_;
  std::copy_n(source.getLikelihood(), getSampleCapacity(), getLikelihood());
  std::copy_n(source.getCueLikelihood(), getSampleCapacity(), getCueLikelihood());
  std::copy_n(source.getColourWeight(), getSampleCapacity(), getColourWeight());
  std::copy_n(source.getPreviousLuma(), getSampleCapacity(), getPreviousLuma());
  std::copy_n(source.getPrior(), getSampleCapacity(), getPrior());
  std::copy_n(source.getDepthSamples(), getSampleCapacity(), getDepthSamples());
  return *this;
}

size_t HandTrack::getStorageSize(int32_t samples) {
  constexpr size_t kBytesPerSample = 5 * sizeof(float) + sizeof(uint8_t);
  return samples < 1 ? 0 : kBytesPerSample * samples;
}

bool HandTrack::bindStorage(int32_t samples, void* memory) {
  sampleCapacity_ = samples;
  if (memory == nullptr) {
    return false;
  }
  // The floats go first and the bytes last, so an odd sample count cannot misalign a float array.
  MemoryCursor cursor(memory);
  likelihood_ = cursor.take<float>(samples);
  cueLikelihood_ = cursor.take<float>(samples);
  colourWeight_ = cursor.take<float>(samples);
  prior_ = cursor.take<float>(samples);
  depthSamples_ = cursor.take<float>(samples);
  previousLuma_ = cursor.take<uint8_t>(samples);
  reset();
  return true;
}

void HandTrack::reset() {
  state_ = {};
  // Fills to the capacity because the grid's sample count has just become 0. A prior of 1 leaves
  // the next product unchanged.
  std::fill_n(getLikelihood(), sampleCapacity_, 0.0f);
  std::fill_n(getPrior(), sampleCapacity_, 1.0f);
  std::fill_n(getDepthSamples(), sampleCapacity_, 0.0f);
}

void HandTrack::getReferenceColour(float* y, float* u, float* v) const {
  *y = state_.referenceColour.y;
  *u = state_.referenceColour.u;
  *v = state_.referenceColour.v;
}

}  // namespace qev::hand

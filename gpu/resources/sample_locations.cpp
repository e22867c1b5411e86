#include "qev/gpu/sample_locations.h"

#include <algorithm>
#include <cstdlib>

#include "qev/gpu/bit_field.h"
#include "qev/gpu/texture.h"

namespace qev::gpu {
namespace {

// The byte of one sample.
using OffsetX = RegisterField<0, 4>;
using OffsetY = RegisterField<4, 4>;
constexpr uint32_t kSampleMask = 0xFF;
constexpr uint32_t kSamplesPerWord = 4;

constexpr uint32_t kNumPixels = 4;
constexpr uint32_t kSamplesPerPixel = 1 << kMaxLog2Samples;
constexpr uint32_t kMaxDistance = 8;
constexpr uint32_t kPriorityBitsPerSample = 4;
constexpr float kPixelsPerUnit = 1.0f / 16;

struct SampleSlot {
  uint32_t word;
  uint32_t shift;
};

SampleSlot findSlot(uint32_t pixel, uint32_t sample) {
  const uint32_t index = pixel * kSamplesPerPixel + sample;
  return {.word = index / kSamplesPerWord, .shift = index % kSamplesPerWord * 8};
}

struct Offset {
  uint32_t getDistance() const { return std::max(std::abs(x), std::abs(y)); }

  int32_t x;
  int32_t y;
};

int32_t signExtendNibble(uint32_t nibble) { return static_cast<int32_t>(nibble ^ 8) - 8; }

Offset readOffset(const SampleLocations& pattern, uint32_t pixel, uint32_t sample) {
  const SampleSlot slot = findSlot(pixel, sample);
  const uint32_t bits = pattern.locations[slot.word] >> slot.shift;
  return {signExtendNibble(OffsetX::get(bits)), signExtendNibble(OffsetY::get(bits))};
}

// A single sample lies at the centre whatever the pattern says, so there is nothing to read.
uint32_t countPlacedSamples(uint32_t log2Samples) {
  return log2Samples >= 1 && log2Samples <= kMaxLog2Samples ? 1u << log2Samples : 0;
}

}  // namespace

void SampleLocations::copy(const uint32_t words[16], uint64_t priority) {
  std::copy_n(words, locations.size(), locations.begin());
  centroidPriority = priority;
}

void SampleLocations::setSampleLocation(uint32_t pixel, uint32_t sample, int32_t x, int32_t y) {
  if (pixel >= kNumPixels || sample >= kSamplesPerPixel) {
    return;
  }
  const SampleSlot slot = findSlot(pixel, sample);
  const uint32_t bits =
      OffsetX::encode(static_cast<uint32_t>(x)) | OffsetY::encode(static_cast<uint32_t>(y));
  uint32_t& word = locations[slot.word];
  word = (word & ~(kSampleMask << slot.shift)) | bits << slot.shift;
}

void SampleLocations::setSampleLocationAllPixels(uint32_t index, int32_t x, int32_t y) {
  for (uint32_t pixel = index / kSamplesPerPixel; pixel < kNumPixels; ++pixel) {
    setSampleLocation(pixel, index % kSamplesPerPixel, x, y);
  }
}

void SampleLocations::computeCentroidPriority(uint32_t log2Samples) {
  if (log2Samples > kMaxLog2Samples) {
    return;
  }
  centroidPriority = 0;
  uint32_t shift = 0;
  for (uint32_t distance = 0; distance <= kMaxDistance; ++distance) {
    for (uint32_t sample = 0; sample < countPlacedSamples(log2Samples); ++sample) {
      if (readOffset(*this, 0, sample).getDistance() == distance) {
        centroidPriority |= uint64_t{sample} << shift;
        shift += kPriorityBitsPerSample;
      }
    }
  }
}

uint32_t SampleLocations::getMaxSampleDistance(uint32_t log2Samples) const {
  uint32_t distance = 0;
  for (uint32_t pixel = 0; pixel < kNumPixels; ++pixel) {
    for (uint32_t sample = 0; sample < countPlacedSamples(log2Samples); ++sample) {
      distance = std::max(distance, readOffset(*this, pixel, sample).getDistance());
    }
  }
  return distance;
}

void SampleLocations::getSampleOffsets(float out[][4], uint32_t log2Samples) const {
  for (uint32_t sample = 0; sample < countPlacedSamples(log2Samples); ++sample) {
    const Offset offset = readOffset(*this, 0, sample);
    const float row[] = {offset.x * kPixelsPerUnit, offset.y * kPixelsPerUnit, 0, 0};
    std::ranges::copy(row, out[sample]);
  }
}

}  // namespace qev::gpu

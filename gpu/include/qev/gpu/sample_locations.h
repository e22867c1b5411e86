// A multisample pattern: where each of up to 16 samples lies in each pixel of a 2 x 2 quad.
//
//   SampleLocations pattern;
//   pattern.init();
//   pattern.setSampleLocationAllPixels(0, -4, 4);
//   pattern.setSampleLocationAllPixels(1, 4, -4);
//   pattern.computeCentroidPriority(1);
//   commands.setSampleLocations(&pattern);
//
// Offsets are -8 to 7, in sixteenths of a pixel from its centre. Pixels 0 to 3 are (0, 0), (1, 0),
// (0, 1) and (1, 1). `log2Samples` is 0 to 4. A pixel, sample or count out of range writes nothing.

#pragma once

#include <array>
#include <cstdint>

namespace qev::gpu {

struct SampleLocations {
  void init() { *this = {}; }
  void copy(const uint32_t words[16], uint64_t priority);

  void setSampleLocation(uint32_t pixel, uint32_t sample, int32_t x, int32_t y);

  // `index` is a sample, 0 to 15. With 16 x p added, the pixels before pixel p are left alone.
  void setSampleLocationAllPixels(uint32_t index, int32_t x, int32_t y);

  void setCentroidPriority(uint64_t priority) { centroidPriority = priority; }

  // Orders the samples of pixel 0 from the centre outwards; equally distant ones keep their order.
  void computeCentroidPriority(uint32_t log2Samples);

  // The largest offset along either axis in any pixel; 0 for one sample or a count out of range.
  uint32_t getMaxSampleDistance(uint32_t log2Samples) const;

  // Writes {x, y, 0, 0}, in pixels, for each sample of pixel 0; nothing for a single sample.
  void getSampleOffsets(float out[][4], uint32_t log2Samples) const;

  // PA_SC_AA_SAMPLE_LOCS_PIXEL_X0Y0_0 onwards: four words a pixel, a byte a sample, x below y.
  std::array<uint32_t, 16> locations;

  // PA_SC_CENTROID_PRIORITY_0 and _1: a sample in each nibble, the first to try in the lowest.
  uint64_t centroidPriority;
};
static_assert(sizeof(SampleLocations) == 72);

}  // namespace qev::gpu

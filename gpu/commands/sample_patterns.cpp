/*
 * Writes the standard sample positions for a multisample count into a draw command buffer. A table
 * row chosen by the log2 of the count is repeated over all the location words, then goes out
 * followed by the anti-aliasing configuration, which needs the row's greatest distance.
 */
#include "qev/gpu/sample_patterns.h"

#include <array>

#include "qev/gpu/draw_command_buffer.h"

namespace qev::gpu {
namespace {

struct StandardPattern {
  std::array<uint32_t, 4> pixel;  // The four pixels of a quad are alike.
  uint64_t centroidPriority;
  uint32_t maxDistance;
};

// By the log2 of the sample count.
constexpr std::array<StandardPattern, 5> kStandardPatterns = {{
    {{0, 0, 0, 0}, 0, 0},
    {{0xC44C, 0, 0, 0}, 0x10, 4},
    {{0x22EEA66A, 0, 0, 0}, 0x1032, 6},
    {{0x5BB137D9, 0x1FF5739D, 0, 0}, 0x54106327, 7},
    {{0x5BB137D9, 0x1FF5739D, 0x6E8224A8, 0x0AC640EC}, 0xA85410FEB632DC97, 8},
}};

}  // namespace

void getSampleLocations(SampleLocations* out, uint32_t* maxDistanceOut, uint32_t log2Samples) {
  out->init();
  // Above 16 samples, only init() takes effect and maxDistanceOut is left unwritten, so the caller
  // has to preset it.
  if (log2Samples >= kStandardPatterns.size()) {
    return;
  }
  const StandardPattern& pattern = kStandardPatterns[log2Samples];
  for (size_t i = 0; i < out->locations.size(); ++i) {
    out->locations[i] = pattern.pixel[i % pattern.pixel.size()];
  }
  out->setCentroidPriority(pattern.centroidPriority);
  *maxDistanceOut = pattern.maxDistance;
}

void DrawCommandBuffer::setSampleLocationsForSampleCount(uint32_t log2Samples) {
  SampleLocations pattern;
  uint32_t maxDistance = 0;
  getSampleLocations(&pattern, &maxDistance, log2Samples);
  setSampleLocations(&pattern);
  setAaConfig(log2Samples, maxDistance);
}

}  // namespace qev::gpu

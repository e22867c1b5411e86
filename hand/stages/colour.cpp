/*
 * Reads the image colours under a hand's grid and judges which samples look like the hand.
 * observeHand places the grid and fills the position and colour buffers, which must happen before
 * the other two steps can use them. Those buffers come from the context and not from the hand, so
 * observing another hand overwrites them. The reference colour, in contrast, is stored with the
 * hand, and the weights are measured against it.
 */
#include "stages/colour.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "stages/grid.h"

namespace qev::hand {
namespace {

Colour colourAt(const SampleColours& colours, int32_t index) {
  return {static_cast<float>(colours.y[index]), static_cast<float>(colours.u[index]),
          static_cast<float>(colours.v[index])};
}

// With a chroma weight of 2, differences of 10 in y, 5 in u and 2 in v give 10 + 2 * (5 + 2) = 24.
float colourDistance(Colour a, Colour b, float chromaWeight) {
  return std::fabs(a.y - b.y) + chromaWeight * (std::fabs(a.u - b.u) + std::fabs(a.v - b.v));
}

// The last chroma column or row that the image holds; -1 when a side of one pixel has none.
int32_t lastChroma(int32_t pixels, int32_t shift, bool lacksLast) {
  // A side of 640 pixels with a shift of 1 ends at 639 >> 1 = 319, or at 318 when the last one is
  // lacking.
  return ((pixels - 1) >> shift) - (lacksLast ? 1 : 0);
}

}  // namespace

void fetchSamples(const HandTrackerContext& context, const SampleColours& out,
                  const SamplePositions& positions, int32_t count) {
  const uint8_t* image = context.getImage();
  const PixelSampler sampler = context.getSampler();
  const int32_t width = context.getImageWidth();
  const int32_t height = context.getImageHeight();
  const int32_t lastU = lastChroma(width, sampler.chromaShiftX, sampler.lastColumnLacksU);
  const int32_t lastV = lastChroma(width, sampler.chromaShiftX, sampler.lastColumnLacksV);
  const int32_t lastRow = lastChroma(height, sampler.chromaShiftY, sampler.lastRowLacksChroma);

  const auto readLuma = [&](ptrdiff_t x, ptrdiff_t y) {
    return image[y * sampler.lumaRowMultiplier * sampler.lumaPitch + x * sampler.lumaStep];
  };
  const auto readChroma = [&](int32_t offset, int32_t lastColumn, int32_t x, int32_t y) {
    // Pixels past the last stored chroma share the one before it: if that is 318, x = 639 reads
    // column 318 and not 319.
    const ptrdiff_t column = std::min(x >> sampler.chromaShiftX, lastColumn);
    const ptrdiff_t row = std::min(y >> sampler.chromaShiftY, lastRow);
    const ptrdiff_t rowStart = row * sampler.chromaRowMultiplier * sampler.chromaPitch;
    // An index of -1 means that there is no chroma at all, so this test must come before the read.
    return column < 0 || row < 0 ? 0 : image[offset + rowStart + column * sampler.chromaStep];
  };

  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = positions.x[i];
    const int32_t y = positions.y[i];
    // A grid may reach over the image's edge. Such samples get zeros and the image is not read for
    // them. As zeros are also a possible colour, computeColourWeights tests the position again.
    const bool inImage = context.isInImage(x, y);
    out.y[i] = inImage ? readLuma(x, y) : 0;
    out.u[i] = inImage ? readChroma(sampler.uOffset, lastU, x, y) : 0;
    out.v[i] = inImage ? readChroma(sampler.vOffset, lastV, x, y) : 0;
  }
}

void observeHand(HandTrackerContext& context, HandTrack& track) {
  const FrameBuffers& buffers = context.getBuffers();
  sampleGrid(context, track, buffers.positions);
  fetchSamples(context, buffers.colours, buffers.positions, track.getSampleCount());
}

void initReferenceColour(HandTrack& track, const SampleColours& colours) {
  // An empty grid has no middle sample to read, so the old reference stays.
  if (track.getSampleCount() == 0) {
    return;
  }
  // The division comes first, which gives the start of the middle row: 5 rows of 7 columns give 2
  // * 7 + 3 = 17.
  const int32_t middle = track.getRows() / 2 * track.getColumns() + track.getColumns() / 2;
  const Colour colour = colourAt(colours, middle);
  track.setReferenceColour(colour.y, colour.u, colour.v);
}

void computeColourWeights(const HandTrackerContext& context, float* out,
                          const SamplePositions& positions, const SampleColours& colours,
                          const HandTrack& track) {
  // At age 0 the contrast is full, so weights are exactly 0 or 1. Later the context's setting
  // decides how far background is lowered.
  const float contrast = track.getAge() == 0 ? 1.0f : context.getColourContrast();
  const float chromaWeight = context.getChromaWeight();
  const int32_t count = track.getSampleCount();
  const int32_t columns = track.getColumns();
  Colour reference;
  track.getReferenceColour(&reference.y, &reference.u, &reference.v);

  // The grid's border stands for the background. A sample is hand if it is closer to the reference
  // than to each of the four border samples in its row and column. The comparison is strict, and a
  // border sample is at distance 0 from itself, so the border always counts as background.
  const auto hasHandColour = [&](int32_t rowStart, int32_t column) {
    const Colour colour = colourAt(colours, rowStart + column);
    const auto distanceTo = [&](int32_t index) {
      return colourDistance(colour, colourAt(colours, index), chromaWeight);
    };
    // `column` is also the index in the top row. With 35 samples in 7 columns, column 3 has its
    // bottom sample at 35 - 7 + 3 = 31.
    const float toTopOrBottom = std::min(distanceTo(column), distanceTo(count - columns + column));
    const float toLeftOrRight = std::min(distanceTo(rowStart), distanceTo(rowStart + columns - 1));
    return colourDistance(colour, reference, chromaWeight) < std::min(toTopOrBottom, toLeftOrRight);
  };

  for (int32_t rowStart = 0; rowStart < count; rowStart += columns) {
    for (int32_t column = 0; column < columns; ++column) {
      const int32_t i = rowStart + column;
      const bool isHand =
          context.isInImage(positions.x[i], positions.y[i]) && hasHandColour(rowStart, column);
      // Hand samples keep a weight of 1 at any contrast. A contrast of 0.75 leaves background at
      // 0.25, and a contrast of 0 makes all samples equal.
      out[i] = mix(1.0f, isHand ? 1.0f : 0.0f, contrast);
    }
  }
}

}  // namespace qev::hand

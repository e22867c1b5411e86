/*
 * Gives hidden pixels a grey from visible ones nearby and from the mirror image across the
 * vertical centre line. One way does it in a single scan, by averaging opposite neighbours or
 * copying the mirror pixel. The other repeats passes that carry over the mirrored side's grey
 * differences, then closes what remains from plain neighbours. Flags and pixels share one index,
 * so the flags follow the image's stride.
 */
#include "normalizer/occlusion_fill.h"

#include <algorithm>
#include <optional>

namespace qev::face {
namespace {

struct Step {
  int32_t across;
  int32_t down;
};

constexpr Step kNeighbours[] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// Indices of one pixel and of its mirror image.
struct Site {
  int32_t pixel;
  int32_t mirror;

  Site moved(Step step, int32_t stride) const {
    // The mirror moves the opposite way across. In a row of 80, columns 10 and 69 are a pair, and
    // a step right makes them 11 and 68.
    return {pixel + step.down * stride + step.across, mirror + step.down * stride - step.across};
  }
};

template <typename Visit>
void forEachHidden(const Plane& image, const PointFlag* flags, Visit visit) {
  // Skips the border, so all eight neighbours of a pixel and of its mirror exist.
  for (int32_t row = 1; row < image.height - 1; ++row) {
    const int32_t start = row * image.stride;
    for (int32_t column = 1; column < image.width - 1; ++column) {
      if (flags[start + column] == PointFlag::kHidden) {
        visit(Site{start + column, start + image.width - 1 - column});
      }
    }
  }
}

class Mean {
 public:
  void add(int32_t value) {
    sum_ += value;
    ++count_;
  }

  std::optional<uint8_t> value() const {
    return count_ > 0 ? std::optional(static_cast<uint8_t>(sum_ / count_)) : std::nullopt;
  }

 private:
  int32_t sum_ = 0;
  int32_t count_ = 0;
};

std::optional<uint8_t> fromMirroredGradients(const Plane& image, const PointFlag* flags,
                                             Site site) {
  if (flags[site.mirror] != PointFlag::kVisible) {
    return std::nullopt;
  }
  const uint8_t* grey = image.pixels;
  Mean estimates;
  for (const Step step : kNeighbours) {
    const Site near = site.moved(step, image.stride);
    if (flags[near.pixel] == PointFlag::kVisible && flags[near.mirror] == PointFlag::kVisible) {
      // With 100 beside the pixel, 120 at its mirror and 110 beside that, the estimate is 120 -
      // 110 + 100 = 110.
      estimates.add(std::clamp(grey[site.mirror] - grey[near.mirror] + grey[near.pixel], 0, 255));
    }
  }
  return estimates.value();
}

// Whether it filled any pixel.
bool runGradientPass(const Plane& image, PointFlag* flags) {
  bool filledAny = false;
  forEachHidden(image, flags, [&](Site site) {
    const std::optional<uint8_t> estimate = fromMirroredGradients(image, flags, site);
    image.pixels[site.pixel] = estimate.value_or(0);
    if (estimate) {
      // Not kVisible yet, so estimates of one pass do not feed each other and the scan order does
      // not matter.
      flags[site.pixel] = PointFlag::kFilled;
      filledAny = true;
    }
  });
  return filledAny;
}

}  // namespace

void fillOccludedMirror(const Plane& image, const PointFlag* flags) {
  uint8_t* grey = image.pixels;
  forEachHidden(image, flags, [&](Site site) {
    Mean between;
    for (const int32_t distance : {1, image.stride}) {
      const int32_t before = site.pixel - distance;
      const int32_t after = site.pixel + distance;
      // Needs both ends of a pair. The flags stay as they are, so a pixel filled here never enters
      // a later average.
      if (flags[before] == PointFlag::kVisible && flags[after] == PointFlag::kVisible) {
        between.add(grey[before]);
        between.add(grey[after]);
      }
    }
    grey[site.pixel] = between.value().value_or(grey[site.mirror]);
  });
}

void fillOccludedGradient(const Plane& image, PointFlag* flags) {
  // Ends because each pass that fills something leaves fewer hidden pixels.
  while (runGradientPass(image, flags)) {
    std::replace(flags, flags + image.height * image.stride, PointFlag::kFilled,
                 PointFlag::kVisible);
  }
  fillFromNeighbours(image, flags);
}

void fillFromNeighbours(const Plane& image, PointFlag* flags) {
  forEachHidden(image, flags, [&](Site site) {
    Mean around;
    for (const Step step : kNeighbours) {
      const int32_t near = site.moved(step, image.stride).pixel;
      if (flags[near] == PointFlag::kVisible) {
        around.add(image.pixels[near]);
      }
    }
    if (const std::optional<uint8_t> grey = around.value()) {
      image.pixels[site.pixel] = *grey;
      // Counts at once, so a fill can spread right and down within the scan. Without a visible
      // neighbour the pixel stays hidden.
      flags[site.pixel] = PointFlag::kVisible;
    }
  });
}

}  // namespace qev::face

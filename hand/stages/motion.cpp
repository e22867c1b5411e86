#include "stages/motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "stages/sample_arrays.h"

namespace qev::hand {
namespace {

// Inclusive; empty when `last` is below `first`.
struct Range {
  int32_t first;
  int32_t last;
};

// The columns or the rows of a grid.
struct Axis {
  int32_t stride;  // from a sample to its neighbour on this axis
  int32_t halfWindow;
  Range inImage;

  Range windowAround(int32_t centre) const {
    return {std::max(centre - halfWindow, inImage.first),
            std::min(centre + halfWindow, inImage.last)};
  }

  // A triangle that reaches 0 at both ends of the window.
  int32_t weightAt(int32_t position, int32_t centre) const {
    return halfWindow - std::abs(centre - position);
  }
};

// The positions on an axis at which both grids lie inside the image.
Range findInImage(const int32_t* previous, const int32_t* current, int32_t count, int32_t stride,
                  int32_t imageSide) {
  const auto lowerAt = [&](int32_t i) {
    return std::min(previous[i * stride], current[i * stride]);
  };
  const auto upperAt = [&](int32_t i) {
    return std::max(previous[i * stride], current[i * stride]);
  };
  Range range = {0, count - 1};
  while (range.first < count && lowerAt(range.first) < 0) {
    ++range.first;
  }
  while (range.last >= 0 && upperAt(range.last) >= imageSide) {
    --range.last;
  }
  return range;
}

// Estimates the motion along one axis. A "line" runs along that axis: for horizontal motion it is
// a row. Each line through a sample's window has its own estimate, and the sample gets their mean.
//
// What a line has to say depends on the sample's position along the axis but not across it. So for
// each position every line is summarised once, and all the samples there share the summaries.
class AxisEstimator {
 public:
  AxisEstimator(HandTrackerContext& context, const uint8_t* previousLuma,
                const uint8_t* currentLuma, const Axis& along, const Axis& across)
      : previousLuma_(previousLuma),
        currentLuma_(currentLuma),
        along_(along),
        across_(across),
        maxLumaDifference_(context.getMaxLumaDifference()),
        maxGradient_(context.getMaxGradient()),
        lineMotion_(context.getBuffers().magnitudeMap),
        lineStrength_(context.getBuffers().directionMap) {}

  void estimate(float* motion, float* confidence, const float* weights) {
    const auto halfWindow = static_cast<float>(along_.halfWindow);
    const float fullStrength = maxGradient_ * std::max(halfWindow * halfWindow, 1.0f);

    for (int32_t position = along_.inImage.first; position <= along_.inImage.last; ++position) {
      for (int32_t line = across_.inImage.first; line <= across_.inImage.last; ++line) {
        summariseLine(line, position);
      }
      for (int32_t line = across_.inImage.first; line <= across_.inImage.last; ++line) {
        const LineSums sums = sumLinesAround(line);
        if (sums.strength > 0.0f) {
          const int32_t i = indexOf(line, position);
          motion[i] = sums.weightedMotion / sums.strength;
          confidence[i] = std::min(1.0f, sums.strength / fullStrength) * weights[i];
        }
      }
    }
  }

 private:
  struct LineSums {
    float strength = 0.0f;
    float weightedMotion = 0.0f;
  };

  int32_t indexOf(int32_t line, int32_t position) const {
    return line * across_.stride + position * along_.stride;
  }

  void summariseLine(int32_t line, int32_t centre) {
    const Range window = along_.windowAround(centre);
    int32_t changeSum = 0;
    int64_t weightSum = 0;
    int64_t fallSum = 0;  // of the luma toward the next sample, in both frames together
    for (int32_t position = window.first; position < window.last; ++position) {
      const int32_t here = indexOf(line, position);
      const int32_t next = here + along_.stride;
      const int32_t change = currentLuma_[here] - previousLuma_[here];
      const int32_t fall =
          (previousLuma_[here] + currentLuma_[here]) - (previousLuma_[next] + currentLuma_[next]);
      const int64_t weight = int64_t{along_.weightAt(position, centre)} *
                             std::min(std::abs(change), maxLumaDifference_);
      changeSum += change;
      weightSum += weight;
      fallSum += fall * weight;
    }

    if (weightSum <= 0 || fallSum == 0) {
      lineMotion_[line] = 0.0f;
      lineStrength_[line] = 0.0f;
      return;
    }
    const float gradient = static_cast<float>(fallSum) / static_cast<float>(2 * weightSum);
    const float meanChange = static_cast<float>(changeSum) / (window.last - window.first);
    lineMotion_[line] = meanChange / gradient;
    lineStrength_[line] = std::min(std::fabs(gradient), maxGradient_);
  }

  LineSums sumLinesAround(int32_t centre) const {
    const Range window = across_.windowAround(centre);
    LineSums sums;
    for (int32_t line = window.first; line <= window.last; ++line) {
      const float strength = lineStrength_[line] * across_.weightAt(line, centre);
      sums.strength += strength;
      sums.weightedMotion += lineMotion_[line] * strength;
    }
    return sums;
  }

  const uint8_t* previousLuma_;
  const uint8_t* currentLuma_;
  Axis along_;
  Axis across_;
  int32_t maxLumaDifference_;
  float maxGradient_;
  float* lineMotion_;    // the summaries for the current position, by line
  float* lineStrength_;  // 0 for a line that has nothing to say
};

}  // namespace

void estimateMotion(HandTrackerContext& context, const MotionField& out, const float* weights,
                    const GridFrame& previous, const GridFrame& current,
                    const MotionSearch& search) {
  if (search.columns < 1 || search.rows < 1) {
    return;
  }
  for (float* values : {out.x, out.y, out.confidenceX, out.confidenceY}) {
    std::fill_n(values, search.columns * search.rows, 0.0f);
  }

  const Axis horizontal = {
      .stride = 1,
      .halfWindow = search.extentX / 2,
      .inImage = findInImage(previous.positions.x, current.positions.x, search.columns, 1,
                             context.getImageWidth()),
  };
  const Axis vertical = {
      .stride = search.columns,
      .halfWindow = search.extentY / 2,
      .inImage = findInImage(previous.positions.y, current.positions.y, search.rows, search.columns,
                             context.getImageHeight()),
  };
  AxisEstimator(context, previous.luma, current.luma, horizontal, vertical)
      .estimate(out.x, out.confidenceX, weights);
  AxisEstimator(context, previous.luma, current.luma, vertical, horizontal)
      .estimate(out.y, out.confidenceY, weights);
}

Vec2 meanMotion(const HandTrackerSettings& settings, const MotionField& motion,
                const float* weights, int32_t count) {
  const auto aboveFloor = [floor = settings.getMotionFloor()](float value) {
    return std::fabs(value) < floor ? 0.0f : value;
  };
  WeightedMean mean;
  for (int32_t i = 0; i < count; ++i) {
    mean.add(weights[i], aboveFloor(motion.x[i]), aboveFloor(motion.y[i]));
  }
  return mean.get();
}

bool isStill(const HandTrackerSettings& settings, Vec2 motion) {
  return settings.getStillThreshold() > length(motion);
}

}  // namespace qev::hand

/*
 * Tracks one hand from frame to frame with plain loops over a grid of samples. The constructor
 * lays the grid over the seed's window and takes the first reference colours. An update reads the
 * frame at the old centre, weighs colours against that reference, estimates motion, moves the
 * centre, and then reads the same frame again at the new centre. That second reading becomes the
 * reference for the next update, so the order of these steps matters. Depth is optional and is
 * sampled at the grid's current positions, so it belongs between two updates.
 */
#include "literal_tracker.h"

#include <algorithm>
#include <cmath>

namespace qev::hand::test {
namespace {

constexpr int kWidth = Frame::kWidth;
constexpr int kHeight = Frame::kHeight;
constexpr int kMaxLumaDifference = 5;
constexpr float kMaxGradient = 5.0f;
constexpr float kWindowScale = 1.1f;
constexpr float kMotionThreshold = 0.25f;
constexpr int kReferenceFrames = 25;

int nearest(float value) { return static_cast<int>(value >= 0.0f ? value + 0.5f : value - 0.5f); }

// The window around one sample; its edges are inclusive.
struct Window {
  int column, row;
  int halfX, halfY;
  int left, right, top, bottom;
};

struct Line {
  int change = 0;
  int weight = 0;
  int fall = 0;

  // Adds one pair of neighbouring samples. With luma 12 now and 10 before at `here`, 8 in both
  // frames at `next`, and a triangle of 3, the change is 2, the weight 3 * 2 = 6 and the fall (22
  // - 16) * 6 = 36. A pair without change has no weight, and a change above 5 weighs no more than
  // 5.
  void addPair(const LiteralGrid& grid, int here, int next, int triangle) {
    const int difference = grid.luma[here] - grid.previousLuma[here];
    const int pairWeight = triangle * std::min(std::abs(difference), kMaxLumaDifference);
    change += difference;
    weight += pairWeight;
    fall += ((grid.previousLuma[here] + grid.luma[here]) -
             (grid.luma[next] + grid.previousLuma[next])) *
            pairWeight;
  }
};

struct Estimate {
  float strength = 0.0f;
  float motion = 0.0f;

  // Divides the mean change by the brightness slope to get the line's motion. The pair above gives
  // a slope of 36 / 12 = 3 and a motion of 2 / 3 of a grid step. The 2 in the divisor is there
  // because `fall` adds up two frames. Without pairs the weight is 0, so the test for a zero slope
  // also prevents a division by `pairs` = 0.
  void addLine(const Line& line, int pairs, int triangle) {
    const float gradient = line.weight > 0 ? line.fall / (2.0f * line.weight) : 0.0f;
    if (gradient != 0.0f) {
      const float lineStrength = std::min(std::fabs(gradient), kMaxGradient) * triangle;
      strength += lineStrength;
      motion += static_cast<float>(line.change) / pairs / gradient * lineStrength;
    }
  }

  // Writes nothing when no line had a slope, so the outputs must be zeroed beforehand.
  void store(int half, float weight, float& outMotion, float& outConfidence) const {
    if (strength > 0.0f) {
      outMotion = motion / strength;
      outConfidence = std::min(1.0f, strength / (kMaxGradient * std::max(half * half, 1))) * weight;
    }
  }
};

// The pairs run along the rows and stop before the right edge, because each one also reads its
// right neighbour. A row counts less the further it is from the sample's own row.
Estimate estimateHorizontal(const LiteralGrid& grid, const Window& window) {
  Estimate estimate;
  for (int row = window.top; row <= window.bottom; ++row) {
    Line line;
    for (int column = window.left; column < window.right; ++column) {
      const int i = row * grid.columns + column;
      line.addPair(grid, i, i + 1, window.halfX - std::abs(window.column - column));
    }
    estimate.addLine(line, window.right - window.left, window.halfY - std::abs(window.row - row));
  }
  return estimate;
}

Estimate estimateVertical(const LiteralGrid& grid, const Window& window) {
  Estimate estimate;
  for (int column = window.left; column <= window.right; ++column) {
    Line line;
    for (int row = window.top; row < window.bottom; ++row) {
      const int i = row * grid.columns + column;
      line.addPair(grid, i, i + grid.columns, window.halfY - std::abs(window.row - row));
    }
    estimate.addLine(line, window.bottom - window.top,
                     window.halfX - std::abs(window.column - column));
  }
  return estimate;
}

// Adds up the step just as look() does, so that both agree on how many positions fit. A side of 4
// with step 1 gives 4 positions, and a side below 1 gives none.
int countPositions(float centre, float side, float step) {
  const float origin = centre - side / 2;
  int count = 0;
  for (float position = origin; position <= origin + side - 1; position += step) {
    ++count;
  }
  return count;
}

// Rises from 0 at a fifth of the reference to 1 at the reference, then falls to 0 at three times
// it. For a reference of 10, spreads of 6 and 20 both score 0.5. A reference of 0 scores 0 before
// either division is reached.
float spreadScore(float spread, float reference) {
  const float low = 0.2f * reference;
  const float high = 3.0f * reference;
  if (low >= spread || high <= spread) {
    return 0.0f;
  }
  return reference >= spread ? (spread - low) / (reference - low)
                             : (high - spread) / (high - reference);
}

// A window of 160 pixels centred on the left edge of a 640 pixel image covers -80 to 79, so its
// share is 80 / 160 = 0.5.
float visibleShare(float centre, float side, int imageSide) {
  const int first = static_cast<int>(imageSide * centre - side / 2);
  const int last = static_cast<int>(side + first - 1);
  if (first < 0) {
    return (last + 1) / side;
  }
  return last >= imageSide ? (imageSide - first) / side : 1.0f;
}

}  // namespace

// Samples outside the image keep the zeros written here, and so do those without a usable slope.
void estimateLiteralMotion(const LiteralGrid& grid, LiteralMotion& motion) {
  for (auto* values : {&motion.x, &motion.y, &motion.confidenceX, &motion.confidenceY}) {
    values->assign(grid.columns * grid.rows, 0.0f);
  }
  // Counts the columns left of the image, and those left of its right edge, which gives a
  // half-open range of inside columns. This works because x grows along a row and is the same in
  // each row.
  int left = 0;
  int right = 0;
  for (int column = 0; column < grid.columns; ++column) {
    left += grid.x[column] < 0;
    right += grid.x[column] < kWidth;
  }
  int top = 0;
  int bottom = 0;
  for (int row = 0; row < grid.rows; ++row) {
    top += grid.y[row * grid.columns] < 0;
    bottom += grid.y[row * grid.columns] < kHeight;
  }

  const int halfX = grid.extentX / 2;
  const int halfY = grid.extentY / 2;
  for (int row = top; row < bottom; ++row) {
    for (int column = left; column < right; ++column) {
      // Clamping to the inside range keeps samples beyond the image out of the pairs. They hold
      // luma 0 and would look like a strong edge.
      const Window window = {column,
                             row,
                             halfX,
                             halfY,
                             std::max(column - halfX, left),
                             std::min(column + halfX, right - 1),
                             std::max(row - halfY, top),
                             std::min(row + halfY, bottom - 1)};
      const int i = row * grid.columns + column;
      const float weight = grid.weight[i];
      estimateHorizontal(grid, window).store(halfX, weight, motion.x[i], motion.confidenceX[i]);
      estimateVertical(grid, window).store(halfY, weight, motion.y[i], motion.confidenceY[i]);
    }
  }
}

LiteralHand::LiteralHand(uint32_t id, const Frame& frame, const Rect& seed)
    : record_{id, seed.x, seed.y, seed.width, seed.height, 1.0f, 0.0f, 0.0f},
      window_{kWindowScale * seed.width * kWidth, kWindowScale * seed.height * kHeight} {
  const float width = std::trunc(window_.x);
  const float height = std::trunc(window_.y);
  const float sum = width + height;
  // The step solves (width / step + 1) * (height / step + 1) = 1200, so the grid stays near but
  // within the 1200 samples a hand has room for. A window of 160 x 30 gets a step of about 2.08
  // and 77 x 14 = 1078 samples. The minimum of 1 avoids sampling a pixel more than once.
  step_ = std::max(1.0f, (sum + std::sqrt(sum * sum + 4 * 1199.0f * width * height)) / 2398.0f);
  grid_.columns = countPositions(kWidth * seed.x, window_.x, step_);
  grid_.rows = countPositions(kHeight * seed.y, window_.y, step_);
  // Dividing by the window scale ties the extent to the seed's size, not to the enlarged window.
  // With 14 rows it is 0.35 * 14 / 1.1 = 4.45, rounded to 4.
  grid_.extentX = nearest(0.35f * grid_.columns / kWindowScale);
  grid_.extentY = nearest(0.35f * grid_.rows / kWindowScale);
  count_ = grid_.columns * grid_.rows;
  grid_.x = grid_.y = std::vector<int32_t>(count_);
  grid_.luma = u_ = v_ = std::vector<uint8_t>(count_);
  grid_.weight = depths_ = std::vector<float>(count_);

  // The reference colour must be taken before the weighing that compares with it. Full contrast
  // makes these first weights 0 or 1, and they also serve as the starting likelihood.
  look(frame);
  remember();
  weighColours(1.0f);
  likelihood_ = evidence_ = grid_.weight;
}

// Scales grid positions to the depth image: at half the frame's width, x = 101 reads column 50.
// Samples outside the frame get 0, which later steps treat as having no depth.
void LiteralHand::setDepth(const HandTrackerDepthImage& depth) {
  tangent_ = {std::tan(1.3211757f / 2), std::tan(0.90421104f / 2)};
  for (int i = 0; i < count_; ++i) {
    const int column = static_cast<int>(grid_.x[i] / (float{kWidth} / depth.width));
    const int row = static_cast<int>(grid_.y[i] / (float{kHeight} / depth.height));
    depths_[i] = isInside(i) ? depth.buffer[row * depth.pitch + column] : 0;
  }
}

void LiteralHand::update(const Frame& frame) {
  look(frame);
  weighColours(0.8f);
  estimateLiteralMotion(grid_, motion_);
  const Pair mean = meanMotion();
  const float speed = std::sqrt(mean.x * mean.x + mean.y * mean.y);
  // The mean is in grid steps, the displacement in pixels. It is applied below the threshold too,
  // but then the likelihood and the spread stay as they were.
  Pair displacement = {mean.x * step_, mean.y * step_};
  if (speed >= kMotionThreshold) {
    followCues(speed, displacement);
    measureSpread();
    ++movingFrames_;
  }
  measureDepth();
  record_.centreX += displacement.x / kWidth;
  record_.centreY += displacement.y / kHeight;
  // The next update starts by reading at this same centre, so its luma and the previous luma
  // belong to the same pixels. Without this second look the hand's own shift would be mistaken for
  // motion.
  look(frame);
  remember();
  record_.confidence = confidence();
}

bool LiteralHand::isInside(int i) const {
  return grid_.x[i] >= 0 && grid_.x[i] < kWidth && grid_.y[i] >= 0 && grid_.y[i] < kHeight;
}

void LiteralHand::look(const Frame& frame) {
  float y = kHeight * record_.centreY - window_.y / 2;
  for (int row = 0; row < grid_.rows; ++row, y += step_) {
    float x = kWidth * record_.centreX - window_.x / 2;
    for (int column = 0; column < grid_.columns; ++column, x += step_) {
      const int i = row * grid_.columns + column;
      grid_.x[i] = nearest(x);
      grid_.y[i] = nearest(y);
      // Two pixels share four bytes: luma in the even ones, u and v in the odd ones. For x = 7 the
      // luma is byte 14 of the line, u is 13 and v is 15.
      const int line = grid_.y[i] * Frame::kPitch;
      const int pair = line + grid_.x[i] / 2 * 4;
      grid_.luma[i] = isInside(i) ? frame.data()[line + grid_.x[i] * 2] : 0;
      u_[i] = isInside(i) ? frame.data()[pair + 1] : 0;
      v_[i] = isInside(i) ? frame.data()[pair + 3] : 0;
    }
  }
}

void LiteralHand::remember() {
  const int middle = grid_.rows / 2 * grid_.columns + grid_.columns / 2;
  reference_[0] = grid_.luma[middle];
  reference_[1] = u_[middle];
  reference_[2] = v_[middle];
  grid_.previousLuma = grid_.luma;
}

// A sample counts as hand if its colour is closer to the reference than to all four border samples
// in its own row and column. Border samples fail, since their distance to themselves is 0. With a
// contrast of 0.8 the rest still weigh 0.2 instead of nothing.
void LiteralHand::weighColours(float contrast) {
  const int columns = grid_.columns;
  for (int i = 0; i < count_; ++i) {
    const auto distance = [&](int y, int u, int v) {
      return std::abs(grid_.luma[i] - y) + 0.5f * (std::abs(u_[i] - u) + std::abs(v_[i] - v));
    };
    const float toHand = distance(reference_[0], reference_[1], reference_[2]);
    const int column = i % columns;
    bool isHand = isInside(i);
    for (int border : {column, count_ - columns + column, i - column, i - column + columns - 1}) {
      isHand = isHand && toHand < distance(grid_.luma[border], u_[border], v_[border]);
    }
    grid_.weight[i] = (1 - contrast) + contrast * isHand;
  }
}

LiteralHand::Pair LiteralHand::meanMotion() const {
  Pair sum;
  float weight = 0.0f;
  for (int i = 0; i < count_; ++i) {
    sum.x += std::fabs(motion_.x[i]) < kMotionThreshold ? 0.0f : likelihood_[i] * motion_.x[i];
    sum.y += std::fabs(motion_.y[i]) < kMotionThreshold ? 0.0f : likelihood_[i] * motion_.y[i];
    weight += likelihood_[i];
  }
  return weight > 0.0f ? Pair{sum.x / weight, sum.y / weight} : Pair{};
}

// Geometric mean of the two axes. The floor of 0.05 keeps an axis at rest from cancelling the
// other, but a confidence of 0 on either axis does cancel the cue.
float LiteralHand::magnitudeCue(int i) const {
  const auto axis = [](float motion, float confidence, float extent) {
    return std::clamp(std::fabs(motion), 0.05f, extent) / extent * confidence;
  };
  return std::sqrt(axis(motion_.x[i], motion_.confidenceX[i], grid_.extentX) *
                   axis(motion_.y[i], motion_.confidenceY[i], grid_.extentY));
}

// Prefers samples at a certain distance from the hint. The cue starts at 200, climbs with the cube
// so that 475 gives 0.125, is full from 750 to 1000 and gone at 1100. Height counts towards the
// distance only for samples above the hint. Samples more than 500 behind it fade out and reach 0
// at 750.
float LiteralHand::depthCue(int i) const {
  const float z = depths_[i];
  if (z <= 0.0f) {
    return 0.0f;
  }
  const float dx = (grid_.x[i] / float{kWidth} - 0.5f) * 2 * z * tangent_.x -
                   (hint_.x - 0.5f) * 2 * hint_.depth * tangent_.x;
  const float dy = (grid_.y[i] / float{kHeight} - 0.5f) * 2 * z * tangent_.y -
                   (hint_.y - 0.5f) * 2 * hint_.depth * tangent_.y;
  const float dz = hint_.depth - z;
  const float distance = std::sqrt(dz * dz + (dy < 0 ? dx * dx + dy * dy : dx * dx));
  const float rise = std::clamp((distance - 200) / 550, 0.0f, 1.0f);
  const float fall = std::clamp((1100 - distance) / 100, 0.0f, 1.0f);
  return rise * rise * rise * fall * std::clamp((dz + 750) / 250, 0.0f, 1.0f);
}

void LiteralHand::followCues(float speed, Pair& displacement) {
  constexpr float kRamp = 0.6f - 0.1f;
  const bool isFast = speed >= 0.6f;
  const float colourWeight = isFast ? 0.0f : (0.6f - speed) / kRamp;
  const float motionWeight = isFast ? 1.0f : (speed - 0.1f) / kRamp;
  const float depthShare = (isFast ? 0.9699f : 0.9699f * (speed - 0.1f) / kRamp) / motionWeight;
  const float trust = motionWeight / (motionWeight + colourWeight);
  const float rate = 0.1f * trust;

  Pair sum;
  float weight = 0.0f;
  for (int i = 0; i < count_; ++i) {
    evidence_[i] =
        magnitudeCue(i) * ((1 - depthShare) + depthShare * depthCue(i)) * grid_.weight[i];
    if (isInside(i)) {
      sum = {sum.x + evidence_[i] * grid_.x[i], sum.y + evidence_[i] * grid_.y[i]};
      weight += evidence_[i];
      likelihood_[i] = (1 - rate) * likelihood_[i] + rate * evidence_[i];
    }
  }
  const float shiftX = weight > 0.0f ? sum.x / weight - kWidth * record_.centreX : 0.0f;
  const float shiftY = weight > 0.0f ? sum.y / weight - kHeight * record_.centreY : 0.0f;
  displacement.x = (1 - trust) * displacement.x + trust * shiftX;
  displacement.y = (1 - trust) * displacement.y + trust * shiftY;
}

// Standard deviation of the likelihood in grid columns and rows. Rounding can push the variance
// slightly below 0, which the maximum catches before the root.
void LiteralHand::measureSpread() {
  const auto deviation = [&](auto coordinateOf) {
    float weight = 0.0f;
    float sum = 0.0f;
    float squares = 0.0f;
    for (int i = 0; i < count_; ++i) {
      const int coordinate = coordinateOf(i);
      weight += likelihood_[i];
      sum += likelihood_[i] * coordinate;
      squares += likelihood_[i] * (coordinate * coordinate);
    }
    return std::sqrt(std::max(0.0f, squares / weight - (sum / weight) * (sum / weight)));
  };
  spread_.x = deviation([&](int i) { return i % grid_.columns; });
  spread_.y = deviation([&](int i) { return i / grid_.columns; });
  // The count goes up after this call, so the reference is taken once 25 moving frames have gone
  // before. confidence() starts to score the shape in that same frame.
  if (movingFrames_ == kReferenceFrames) {
    referenceSpread_ = spread_;
  }
}

// Colour weights are used until a first depth is found, and the evidence from then on. The
// reference depth just marks that switch. The coverage can divide by the sum of the colour weights
// because update() has given each sample at least 0.2.
void LiteralHand::measureDepth() {
  const std::vector<float>& weights = referenceDepth_ == 0.0f ? grid_.weight : evidence_;
  float sum = 0.0f;
  float weight = 0.0f;
  float coveredColour = 0.0f;
  float allColour = 0.0f;
  for (int i = 0; i < count_; ++i) {
    allColour += grid_.weight[i];
    if (depths_[i] > 0.0f) {
      sum += depths_[i] * weights[i];
      weight += weights[i];
      coveredColour += grid_.weight[i];
    }
  }
  record_.depth = weight > 0.0f ? sum / weight : 0.0f;
  record_.depthCoverage = coveredColour / allColour;
  if (referenceDepth_ == 0.0f) {
    referenceDepth_ = record_.depth;
  }
}

// The less visible axis decides. A share of 0.75 or less gives 0, 0.875 gives half, and a window
// fully inside leaves the shape score as it is.
float LiteralHand::confidence() const {
  const float shape = movingFrames_ <= kReferenceFrames
                          ? 1.0f
                          : std::min(spreadScore(spread_.x, referenceSpread_.x),
                                     spreadScore(spread_.y, referenceSpread_.y));
  const float visible = std::min(visibleShare(record_.centreX, window_.x, kWidth),
                                 visibleShare(record_.centreY, window_.y, kHeight));
  return visible <= 0.75f ? 0.0f : shape * ((visible - 0.75f) / 0.25f);
}

}  // namespace qev::hand::test

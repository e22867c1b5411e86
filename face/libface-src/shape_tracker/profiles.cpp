#include "shape_tracker/profiles.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "frame/numeric.h"

namespace qev::face {
namespace {

constexpr int32_t kCrossInnerOffset = 2;
constexpr int32_t kLearntValuesPerPoint = 2 * kMaxProfileLength;
static_assert(sizeof(float) * kShapeLevelCount * kMaxShapePoints * kLearntValuesPerPoint <=
              sizeof(ShapeTrackContext::profiles));

Point unit(Point vector) {
  const float length = lengthOf(vector.x, vector.y);
  return length == 0 ? vector : vector / length;
}

Point perpendicular(Point vector) { return {vector.y, -vector.x}; }

bool isNegligible(Point vector) {
  constexpr float kLeast = 1e-6f;
  return std::abs(vector.x) < kLeast && std::abs(vector.y) < kLeast;
}

Point contourNormal(const LandmarkShape& shape, int32_t index) {
  const auto [previous, next] = shape.neighbours(index);
  if (previous == index && next == index) {
    return {1, 0};
  }
  const Point incoming = shape[index] - shape[previous];
  const Point outgoing = shape[next] - shape[index];
  if (previous == index || next == index) {
    const Point edge = previous == index ? outgoing : incoming;
    const Point normal = perpendicular(unit(edge));
    return isNegligible(normal) ? unit(-1 * edge) : normal;
  }
  // Where the contour doubles back, its tip points the way.
  const Point normal = unit(perpendicular(unit(incoming) + unit(outgoing)));
  return isNegligible(normal) ? unit(incoming) : normal;
}

bool isInView(const ConstPlane& view, Point point) {
  return allFinite(point.x, point.y) && isWithin(truncateToInt(point.x), 0, view.width - 1) &&
         isWithin(truncateToInt(point.y), 0, view.height - 1);
}

// Keeps a pixel away from each edge, so the view is at least 3 x 3.
float sampleBilinear(const ConstPlane& view, Point point) {
  const float x = std::clamp(point.x, 1.0f, static_cast<float>(view.width - 2));
  const float y = std::clamp(point.y, 1.0f, static_cast<float>(view.height - 2));
  const int32_t column = truncateToInt(x);
  const int32_t row = truncateToInt(y);
  const float right = x - static_cast<float>(column);
  const float down = y - static_cast<float>(row);
  const uint8_t* top = view.row(row) + column;
  const uint8_t* bottom = top + view.stride;
  return (1 - right) * (1 - down) * top[0] + right * (1 - down) * top[1] +
         (1 - right) * down * bottom[0] + right * down * bottom[1];
}

// A flat profile becomes NaN, which matches nothing.
void normalizeProfile(std::span<float> profile) {
  float sum = 0;
  for (const float value : profile) {
    sum += std::abs(value);
  }
  for (float& value : profile) {
    value /= sum;
  }
}

struct BestWindow {
  int32_t offset = 0;
  float distance = kNoMatch;
};

// Of equal windows the last wins.
BestWindow findBestWindow(std::span<float> samples, std::span<const float> expected,
                          bool normalizeAtOnce) {
  if (normalizeAtOnce) {
    normalizeProfile(samples);
  }
  BestWindow best;
  std::array<float, kMaxProfileLength> storage = {};
  const std::span<float> window = std::span(storage).first(expected.size());
  for (int32_t offset = 0; offset + window.size() <= samples.size(); ++offset) {
    std::copy_n(samples.begin() + offset, window.size(), window.begin());
    if (!normalizeAtOnce) {
      normalizeProfile(window);
    }
    float distance = 0;
    for (size_t i = 0; i < window.size(); ++i) {
      distance += std::abs(window[i] - expected[i]);
    }
    if (distance <= best.distance) {
      best = {offset, distance};
    }
  }
  return best;
}

}  // namespace

Point profileDirection(const LandmarkShape& shape, int32_t index, ProfileAxis axis) {
  const Point normal = contourNormal(shape, index);
  return axis == ProfileAxis::kCross ? perpendicular(normal) : normal;
}

bool sampleProfile(const ConstPlane& view, Point origin, Point direction, int32_t from,
                   std::span<float> out) {
  constexpr int32_t kMinSide = 3;
  constexpr int32_t kMargin = 2;
  const auto at = [=](int32_t step) { return origin + static_cast<float>(step) * direction; };
  const int32_t to = from + static_cast<int32_t>(out.size()) - 1;
  if (view.width < kMinSide || view.height < kMinSide || !isInView(view, at(from - kMargin)) ||
      !isInView(view, at(to + kMargin))) {
    return false;
  }
  float before = sampleBilinear(view, at(from - 1));
  float here = sampleBilinear(view, at(from));
  for (int32_t step = from; step <= to; ++step) {
    const float after = sampleBilinear(view, at(step + 1));
    out[step - from] = after + before - 2 * here;
    before = here;
    here = after;
  }
  return true;
}

LevelProfiles::LevelProfiles(const ShapeModel& model, int32_t level, ShapeTrackContext& context)
    : model_(model), length_(model.profileLength), useLearnt_(context.fitted == 1) {
  const auto valuesPerLevel = static_cast<size_t>(model.profilePoints) * kLearntValuesPerPoint;
  learnt_ = std::span(context.profiles).subspan(level * valuesPerLevel, valuesPerLevel);
}

LandmarkShape LevelProfiles::searchProfiles(const ConstPlane& view, const LandmarkShape& shape,
                                            std::span<float> residuals) const {
  LandmarkShape candidate = shape;
  for (int32_t i = 0; i < shape.count(); ++i) {
    residuals[i] = kNoMatch;
    const uint32_t id = shape.landmarkId(i);
    if (id >= kLandmarkIdCount) {
      continue;
    }
    if (const std::optional<Match> match = searchPoint(view, shape, i, ProfileAxis::kNormal)) {
      candidate[i] = match->position;
      residuals[i] = match->distance;
    }
    if (model_.crossSearch[id] == 0) {
      continue;
    }
    if (const std::optional<Match> match = searchPoint(view, shape, i, ProfileAxis::kCross)) {
      candidate[i] = match->position;
    }
  }
  return candidate;
}

std::optional<LevelProfiles::Match> LevelProfiles::searchPoint(const ConstPlane& view,
                                                               const LandmarkShape& shape,
                                                               int32_t index,
                                                               ProfileAxis axis) const {
  const uint32_t id = shape.landmarkId(index);
  const int32_t searchLength =
      axis == ProfileAxis::kCross ? kMaxSearchLength : model_.searchLength[id];
  if (searchLength < length_) {
    return std::nullopt;
  }
  const int32_t reach = (searchLength - length_) / 2;
  const Point direction = profileDirection(shape, index, axis);
  std::array<float, kMaxSearchLength> sampleStorage = {};
  const std::span<float> samples = std::span(sampleStorage).first(searchLength);
  if (!sampleProfile(view, shape[index], direction, -(innerOffset(id, axis) + reach), samples)) {
    return std::nullopt;
  }

  std::array<float, kMaxProfileLength> modelStorage = {};
  const std::span<float> expected =
      useLearnt_ ? learntProfile(index, axis) : std::span(modelStorage).first(length_);
  if (!useLearnt_) {
    copyModelProfile(index, axis, expected);
  }
  const BestWindow best = findBestWindow(samples, expected, model_.normalize[id] != 0);
  return Match{shape[index] + static_cast<float>(best.offset - reach) * direction, best.distance};
}

void LevelProfiles::learnProfiles(const ConstPlane& view, const LandmarkShape& shape) const {
  for (int32_t i = 0; i < shape.count(); ++i) {
    const uint32_t id = shape.landmarkId(i);
    if (id >= kLandmarkIdCount) {
      continue;
    }
    for (const ProfileAxis axis : {ProfileAxis::kNormal, ProfileAxis::kCross}) {
      const std::span<float> profile = learntProfile(i, axis);
      const Point direction = profileDirection(shape, i, axis);
      if (sampleProfile(view, shape[i], direction, -innerOffset(id, axis), profile)) {
        normalizeProfile(profile);
      } else {
        copyModelProfile(i, axis, profile);
      }
    }
  }
}

int32_t LevelProfiles::innerOffset(uint32_t id, ProfileAxis axis) const {
  return axis == ProfileAxis::kCross ? kCrossInnerOffset : model_.innerOffset[id];
}

// The cross profiles of all points follow the normal ones.
std::span<float> LevelProfiles::learntProfile(int32_t index, ProfileAxis axis) const {
  const size_t slot = axis == ProfileAxis::kCross ? model_.profilePoints + index : index;
  return learnt_.subspan(slot * length_, length_);
}

// A model that never searches across need not have cross profiles; they are zero then.
void LevelProfiles::copyModelProfile(int32_t index, ProfileAxis axis, std::span<float> out) const {
  const ShapeMatrix* source = axis == ProfileAxis::kCross ? model_.crossProfiles : model_.profiles;
  const int64_t first = int64_t{index} * length_;
  if (first + length_ <= source->size()) {
    std::copy_n(source->data.get() + first, length_, out.begin());
  } else {
    std::ranges::fill(out, 0.0f);
  }
}

}  // namespace qev::face

/*
 * Builds a tracker model that fits the drawn test face, and serialises it. The landmarks come from
 * the ellipses of the face. Each of two levels then gets a mean shape with up to two live modes,
 * and grey profiles sampled from a face drawn at that level's size. Landmark order is shared
 * state: contour links, shape vectors, profile rows and pointOfId all refer to a landmark by its
 * index in that one list.
 */
#include "support/tracker_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace qev::face::test {
namespace {

using Landmarks = std::vector<TrackerSpec::Landmark>;
using Vector = std::vector<float>;

constexpr int32_t kModeCount = 15;
constexpr int32_t kProfileReach = 2;
constexpr float kModeDeviation = 100;
constexpr float kTurn = 2 * std::numbers::pi_v<float>;

// So large that the weights which a first fit starts from do little.
constexpr float kMeanScale = 10;

// Angles are in turns, clockwise on the screen from the right.
void addContour(Landmarks& all, const Ellipse& ellipse, const std::vector<int32_t>& ids,
                const std::vector<float>& turns, bool closed) {
  // Links are indices into the whole list, not into this contour. The ends of an open contour link
  // to themselves, and a lone point does so both ways, which normalAt relies on.
  const int32_t first = countOf(all);
  const int32_t last = first + countOf(ids) - 1;
  for (int32_t index = first; index <= last; ++index) {
    const float angle = kTurn * turns[index - first];
    all.push_back({ids[index - first],
                   {ellipse.centre.x + ellipse.radiusX * std::cos(angle),
                    ellipse.centre.y + ellipse.radiusY * std::sin(angle)},
                   index > first ? index - 1 : (closed ? last : first),
                   index < last ? index + 1 : (closed ? first : last)});
  }
}

template <typename T>
std::vector<T> steps(T first, T step, int32_t count) {
  std::vector<T> values;
  for (int32_t i = 0; i < count; ++i) {
    // Multiplies instead of adding up, so rounding errors do not accumulate in the angles.
    values.push_back(first + step * static_cast<T>(i));
  }
  return values;
}

Landmarks drawnLandmarks() {
  const FaceLook look;
  Landmarks all;
  // Half a turn, from the right over the chin, at a quarter turn, to the left.
  addContour(all, look.head, steps(0, 1, 13), steps(0.0f, 1.0f / 24, 13), false);
  addContour(all, look.leftEye, steps(13, 1, 8), steps(0.0f, 0.125f, 8), true);
  addContour(all, look.rightEye, steps(21, 1, 8), steps(0.0f, 0.125f, 8), true);
  // Starts at the left corner and runs over the top to the right one with ids 58 to 62, then back
  // along the bottom, where the ids count down.
  addContour(all, look.mouth, {58, 59, 60, 61, 62, 65, 64, 63}, steps(0.5f, 0.125f, 8), true);
  addContour(all, look.nose, {50, 52, 54}, steps(0.0f, 0.25f, 3), false);
  // An ellipse without radii, which gives the nose centre as a lone landmark.
  addContour(all, {look.nose.centre, 0, 0, 0}, {66}, {0}, false);
  return all;
}

Vector flatten(const Landmarks& landmarks, auto valueOf) {
  Vector values;
  for (const TrackerSpec::Landmark& landmark : landmarks) {
    const Position value = valueOf(landmark);
    values.insert(values.end(), {value.x, value.y});
  }
  return values;
}

float dot(const Vector& a, const Vector& b) {
  return std::inner_product(a.begin(), a.end(), b.begin(), 0.0f);
}

Vector without(Vector vector, const std::vector<Vector>& basis) {
  for (const Vector& axis : basis) {
    // Axes may have any length but zero, as the share is divided by the axis's own square. They
    // must be orthogonal to each other, or removing one would bring back some of another.
    const float share = dot(vector, axis) / dot(axis, axis);
    for (size_t i = 0; i < vector.size(); ++i) {
      vector[i] -= share * axis[i];
    }
  }
  return vector;
}

// The modes are orthonormal, and hold nothing that a similarity could do.
void addShapes(TrackerSpec::Level& level, const Landmarks& landmarks, int32_t liveModes) {
  using Landmark = const TrackerSpec::Landmark&;
  std::vector<Vector> basis;
  // Makes the new axis orthogonal to the earlier ones before storing it. The lambda returns a
  // copy, so the mean and the modes stay valid when the basis grows and moves its elements.
  const auto addAxis = [&](auto valueOf) {
    return basis.emplace_back(without(flatten(landmarks, valueOf), basis));
  };
  // The first four axes span shifts, scaling and turning. The shifts must come before the mean,
  // which is thereby centred on the origin.
  addAxis([](Landmark) { return Position{1, 0}; });
  addAxis([](Landmark) { return Position{0, 1}; });
  const Vector mean = addAxis([](Landmark at) {
    return Position{kMeanScale * at.position.x, kMeanScale * at.position.y};
  });
  addAxis([](Landmark at) { return Position{-at.position.y, at.position.x}; });
  // The first mode moves the mouth vertically, the second the nose sideways (ids 50 to 54 and 66).
  const Vector modes[] = {addAxis([](Landmark at) {
                            return Position{0, float(at.id >= 58 && at.id <= 65)};
                          }),
                          addAxis([](Landmark at) {
                            return Position{float(at.id / 5 == 10 || at.id == 66), 0};
                          })};

  level.mean = {1, countOf(mean), mean};
  level.modes = {kModeCount, countOf(mean)};
  // At most 2, the number of modes built above. Rows for the rest of the 15 are not filled here;
  // writeMatrix pads them with zeros.
  for (int32_t mode = 0; mode < liveModes; ++mode) {
    const float length = std::sqrt(dot(modes[mode], modes[mode]));
    for (const float value : modes[mode]) {
      level.modes.values.push_back(value / length);
    }
  }
  level.modeVariances = {1, kModeCount, Vector(kModeCount, kModeDeviation * kModeDeviation)};
}

Position unitFrom(Position from, Position to) {
  // The lower limit turns the direction between equal points into zero instead of a division by
  // zero.
  const float length = std::max(std::hypot(to.x - from.x, to.y - from.y), 1e-9f);
  return {(to.x - from.x) / length, (to.y - from.y) / length};
}

Position normalAt(const Landmarks& landmarks, const TrackerSpec::Landmark& landmark) {
  if (landmark.previous == landmark.next) {
    return {1, 0};
  }
  // An open end links to itself, so one of the two directions is zero and the other decides.
  const Position in = unitFrom(landmarks[landmark.previous].position, landmark.position);
  const Position out = unitFrom(landmark.position, landmarks[landmark.next].position);
  // The summed direction turned by a quarter, which points outwards on a clockwise contour. At the
  // rightmost point the contour runs down, (0, 1), and the normal is (1, 0).
  return unitFrom({0, 0}, {in.y + out.y, -(in.x + out.x)});
}

float greyAt(const Image& image, float x, float y) {
  // The cast rounds down only for coordinates that are not negative, and the next column and row
  // must also lie within the image.
  const auto column = static_cast<int32_t>(x);
  const auto row = static_cast<int32_t>(y);
  const auto inRow = [&](int32_t at) {
    return std::lerp(float(image.at(column, at)), float(image.at(column + 1, at)), x - column);
  };
  return std::lerp(inRow(row), inRow(row + 1), y - row);
}

void addProfile(Vector& values, const Image& image, Position point, Position direction) {
  const auto grey = [&](int32_t step) {
    return greyAt(image, point.x + step * direction.x, point.y + step * direction.y);
  };
  Vector profile;
  float sum = 0;
  for (int32_t step = -kProfileReach; step <= kProfileReach; ++step) {
    // Second differences at five steps, which read the image from step -3 to 3. Greys of 0, 0, 0,
    // 0, 10, 10, 10 give 0, 0, 10, -10, 0, and after division by the sum of sizes 0, 0, 0.5, -0.5,
    // 0.
    sum += std::abs(profile.emplace_back(grey(step + 1) + grey(step - 1) - 2 * grey(step)));
  }
  for (const float value : profile) {
    // A flat stretch has a sum of 0 and stays all zeros.
    values.push_back(sum > 0 ? value / sum : 0);
  }
}

// A level image is rounded down to an even size, so that of 128 pixels mostly has 126, and what it
// shows lies a little left of the points and above them. A real model learns that, and so does
// this.
void addProfiles(TrackerSpec::Level& level, const Landmarks& landmarks, float shapeWidth) {
  constexpr uint8_t kBackground = 90;
  // Proportional to the face: 0.9 and 0.4 pixels at a width of 64, half of that at 32. Only the
  // drawing is moved; the sampling points below use the unmoved face.
  const Position lag = {0.9f * shapeWidth / 64, 0.4f * shapeWidth / 64};
  // Sized so that the head's full width, twice its radius, covers shapeWidth pixels.
  const DrawnFace face = {{64, 64}, shapeWidth * kFrameSize / (2 * FaceLook().head.radiusX)};
  Image image(128, 128, kBackground);
  drawFace(image, {{face.centre.x - lag.x, face.centre.y - lag.y}, face.size});
  level.profilePoints = countOf(landmarks);
  // Sets the dimensions only. Each landmark adds 2 * kProfileReach + 1 = 5 values, so
  // profileLength has to be 5 for the rows to line up.
  level.profiles = level.crossProfiles = {level.profilePoints, level.profileLength};
  for (const TrackerSpec::Landmark& landmark : landmarks) {
    const Position point = face.toImage(landmark.position);
    const Position normal = normalAt(landmarks, landmark);
    addProfile(level.profiles.values, image, point, normal);
    addProfile(level.crossProfiles.values, image, point, {normal.y, -normal.x});
  }
  level.innerOffset.fill(kProfileReach);
  level.searchLength.fill(9);
}

void writeMatrix(BlobWriter& out, TrackerSpec::Matrix matrix) {
  // Works on a copy. Missing values become zeros, and a negative dimension is written as it is but
  // holds no values.
  const int32_t count = std::max(matrix.rows * matrix.cols, 0);
  matrix.values.resize(count);
  out.i32(matrix.rows).i32(matrix.cols).pointerField().all(matrix.values);
  // Adds one to four floats, so even a full multiple of four is followed by a gap: 82 values get 2
  // more, 8 would get 4.
  out.unread(sizeof(float) * (4 - count % 4));
}

}  // namespace

Blob TrackerSpec::toBlob() const {
  BlobWriter out("SHPM", "v104");
  out.pointerField().i32(countOf(levels)).unread(4).pointerField(3).all(pointOfId);
  out.i32(countOf(landmarks)).f32(0.85f * kFrameSize).unread(4).pointerField(levels.size());
  for (const Level& level : levels) {
    out.pointerField(4).i32(level.profilePoints).i32(level.profileLength);
    out.all(level.innerOffset).all(level.searchLength).all(level.normalize).all(level.crossSearch);
    out.unread(4).pointerField(2);
    // Each level's matrices follow its own header directly, before the next level starts.
    for (const Matrix& matrix :
         {level.mean, level.modes, level.modeVariances, level.profiles, level.crossProfiles}) {
      writeMatrix(out, matrix);
    }
  }
  out.all(flatten(landmarks, [](const Landmark& landmark) { return landmark.position; }));
  for (const Landmark& landmark : landmarks) {
    out.i32(landmark.previous).i32(landmark.next);
  }
  for (const Landmark& landmark : landmarks) {
    out.i32(landmark.id);
  }
  return out.finish();
}

TrackerSpec drawnFaceTracker(int32_t liveModes) {
  TrackerSpec spec;
  spec.landmarks = drawnLandmarks();
  // Ids without a landmark keep -1. The loop below makes the table the inverse of the landmarks'
  // ids, which must be distinct and within the table.
  spec.pointOfId.fill(-1);
  for (int32_t index = 0; index < countOf(spec.landmarks); ++index) {
    spec.pointOfId[spec.landmarks[index].id] = index;
  }
  // The level with the larger face comes first.
  for (const float shapeWidth : {64.0f, 32.0f}) {
    TrackerSpec::Level& level = spec.levels.emplace_back();
    addShapes(level, spec.landmarks, liveModes);
    addProfiles(level, spec.landmarks, shapeWidth);
  }
  return spec;
}

}  // namespace qev::face::test

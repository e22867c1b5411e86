/*
 * Builds part detectors, a plausibility check and shape models that fit the drawn test faces, and
 * serialises them. Four main parts are trained on small patches cut from drawn scenes. The
 * detectors of the 55 outline points reuse those cascades and differ only in id and anchor. The
 * check and the shapes are computed from the same drawn geometry without training. The order of
 * kRings ties outline points, slots and ids together, and MainPart indexes the part tables, so
 * these orders must change together.
 */
#include "support/part_models.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <span>

#include "support/random.h"
#include "support/trainer.h"

namespace qev::face::test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int32_t kWindow = 64;
constexpr int32_t kPatch = 16;
constexpr int32_t kReach = 4;  // of a search, from where the part should be
constexpr float kFaceSize = kFrameSize / kPartWindowPixel;
constexpr TrainingOptions kTraining = {.code = 8, .gateCount = 16, .gradeCount = 40};

// In the order of MainPart and of kMainIds, since one index is used for all three.
constexpr Ellipse FaceLook::*kMainParts[] = {&FaceLook::rightEye, &FaceLook::leftEye,
                                             &FaceLook::nose, &FaceLook::mouth};
enum MainPart { kRightEye, kLeftEye, kNose, kMouth };

// A patch whose centre is `offset` pixels from the part's.
Window patchOf(const Ellipse& part, Position offset, float scale) {
  // Converts reference units to pixels at this scale. The face is placed so that the part's centre
  // lands at 8 - offset: an offset of 1 across puts it at x = 7.
  const float pixelsPerUnit = scale / kPartWindowPixel;
  const DrawnFace face = {{kPatch / 2.0f - offset.x - part.centre.x * pixelsPerUnit,
                           kPatch / 2.0f - offset.y - part.centre.y * pixelsPerUnit},
                          scale * kFaceSize};
  return drawScene(kPatch, kPatch, {face}).pixels;
}

TrainingSet trainingSetOf(const Ellipse& part) {
  TrainingSet set;
  set.ideal = patchOf(part, {0, 0}, 1);
  for (int32_t down = -3 * kReach; down <= 3 * kReach; ++down) {
    for (int32_t across = -kReach - 2; across <= kReach + 2; across += 2) {
      // Leaves out the 5 x 3 offsets near the centre, so that nothing close to a hit counts as a
      // negative. Of 25 * 7 = 175 offsets, 160 remain.
      if (std::abs(down) > 2 || std::abs(across) > 2) {
        set.negatives.push_back(patchOf(part, {float(across), float(down)}, 1));
      }
    }
  }
  // Positives vary by up to 0.7 pixels and 12% in size, 27 in total, so that the cascade tolerates
  // a part lying between whole pixels.
  for (const float scale : {0.88f, 1.0f, 1.12f}) {
    for (const float down : {-0.7f, 0.0f, 0.7f}) {
      for (const float across : {-0.7f, 0.0f, 0.7f}) {
        set.positives.push_back(patchOf(part, {across, down}, scale));
      }
    }
  }
  return set;
}

PartSpec trainPart(int32_t index) {
  const Ellipse part = FaceLook().*kMainParts[index];
  // First pixel of the search region, for a face centred in the window. A part at 0 gives 24 - 4 =
  // 20, and one at 44 units gives 10 more. The region of 24 pixels then lets the patch move 4
  // pixels either way.
  const auto regionStart = [](float units) {
    return static_cast<int32_t>(std::lround(units / kPartWindowPixel)) + (kWindow - kPatch) / 2 -
           kReach;
  };
  const int32_t top = regionStart(part.centre.y);
  const NodeSpec node = trainCascade(trainingSetOf(part), kTraining);
  return {.id = kMainIds[index],
          .searchX = regionStart(part.centre.x),
          .searchY = top,
          .searchWidth = kPatch + 2 * kReach,
          .searchHeight = index == kMouth ? kWindow - top : kPatch + 2 * kReach,
          .cascade = {.windowWidth = kPatch,
                      .windowHeight = kPatch,
                      .scoreDivisor = kTraining.gateCount + kTraining.gradeCount,
                      .records = {{.node = node}}}};
}

// Which of the 55 points lie evenly around which ellipse, and which main part leads to them.
struct Ring {
  Ellipse FaceLook::*around;
  int32_t count;
  MainPart foundBy;
  float radius = 1;
};
// The counts add up to 55. The nose ring of radius 0 is its centre, at slot 37 and so with id 38,
// the nose's id in kMainIds.
constexpr Ring kRings[] = {{&FaceLook::head, 13, kNose},       {&FaceLook::rightEye, 12, kRightEye},
                           {&FaceLook::leftEye, 12, kLeftEye}, {&FaceLook::nose, 1, kNose, 0},
                           {&FaceLook::nose, 3, kNose},        {&FaceLook::mouth, 14, kMouth}};

// Takes out whatever a similarity transform of `shape` could do instead.
void removeSimilarity(std::span<Position> mode, std::span<const Position> shape) {
  using Complex = std::complex<float>;
  // As complex numbers, a shift, turn and scaling of the shape is a + b * z, so a least-squares
  // fit of that form finds the part to remove. The shape needs two distinct points, or spread
  // would be 0.
  const auto complexOf = [](Position point) { return Complex(point.x, point.y); };
  Complex shapeCentre;
  Complex modeCentre;
  for (size_t i = 0; i < shape.size(); ++i) {
    shapeCentre += complexOf(shape[i]) / float(shape.size());
    modeCentre += complexOf(mode[i]) / float(shape.size());
  }
  Complex overlap;
  float spread = 0;
  for (size_t i = 0; i < shape.size(); ++i) {
    // The mode needs no centring here, because the centred shape sums to zero. For the shape (-1,
    // 0), (1, 0) and the mode (0, -1), (0, 1), overlap / spread is 2i / 2 = i, a pure turn, and
    // nothing is left.
    overlap += std::conj(complexOf(shape[i]) - shapeCentre) * complexOf(mode[i]);
    spread += std::norm(complexOf(shape[i]) - shapeCentre);
  }
  for (size_t i = 0; i < shape.size(); ++i) {
    const Complex rest =
        complexOf(mode[i]) - modeCentre - overlap / spread * (complexOf(shape[i]) - shapeCentre);
    mode[i] = {rest.real(), rest.imag()};
  }
}

CheckSpec::Component componentAt(float roll) {
  // One deviation for each of the ten dimensions: three points relative to the right eye, the
  // roll, and three values whose mean is 0.
  constexpr float kDeviations[] = {0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.04f, 0.1f, 1, 1, 0.03f};
  constexpr size_t kCount = std::size(kDeviations);
  const auto points = DrawnFace{{0, 0}, kFrameSize, roll}.mainPoints();
  CheckSpec::Component component = {.mean = {}, .precision = std::vector<float>(kCount * kCount)};
  for (const MainPart part : {kLeftEye, kNose, kMouth}) {
    component.mean.push_back(points[part].x - points[kRightEye].x);
    component.mean.push_back(points[part].y - points[kRightEye].y);
  }
  component.mean.push_back(roll / kPi);
  component.mean.resize(kCount);
  for (size_t i = 0; i < kCount; ++i) {
    // The dimensions are independent, so only the diagonal is filled: a deviation of 0.04 gives
    // 625.
    component.precision[i * kCount + i] = 1 / (kDeviations[i] * kDeviations[i]);
  }
  return component;
}

}  // namespace

// Skips ids 39, 40, 44 and 45: slots 0 to 37 give 1 to 38, slots 38 to 40 give 41 to 43, and slots
// 41 to 54 give 46 to 59.
int32_t idOfSlot(int32_t slot) { return slot + (slot < 38 ? 1 : slot < 41 ? 3 : 5); }

Blob PartModelSpec::toBlob() const {
  BlobWriter out(kind, "PD33");
  out.i32(windowWidth).i32(windowHeight).i32(countOf(parts)).unread(4).pointerField();
  out.all(std::array{offset, scale}).i32(countOf(poseCentres)).unread(4).pointerField();
  out.f32(poseHalfWidth).unread(4).all(poseCentres);
  for (const PartSpec& part : parts) {
    out.i32(part.id)
        .bounds(part.poses)
        .all(std::array{part.pointMin, part.pointRange, part.anchor});
    out.i32(part.searchX).i32(part.searchY).i32(part.searchWidth).i32(part.searchHeight);
    out.f32(part.firstScale).f32(part.scaleFactor).f32(part.lastScale);
    writeTreeHeader(out, part.cascade);
    out.pointerField();
  }
  // The tables follow only after the fixed records of all parts, in the same order.
  for (const PartSpec& part : parts) {
    writeTreeTables(out, part.cascade, /*withChildArrays=*/false);
  }
  if (kind == "PART") {
    for (const PartSpec& part : parts) {
      writeCurve(out, part.curve);
    }
  }
  return out.finish();
}

// The search region is just as large as the cascade's window, which leaves a single position, and
// the node's bias supplies the score.
PartSpec pinnedPart(int32_t id, Position point, int32_t score) {
  return {.id = id,
          .anchor = point,
          .searchWidth = kPatch,
          .searchHeight = kPatch,
          .cascade = {.windowWidth = kPatch,
                      .windowHeight = kPatch,
                      .records = {{.node = {.code = 8, .bias = score}}}}};
}

const PartModelSpec& trainedParts() {
  constexpr float kScale = kWindow / kFaceSize;
  // Keeps the window centred on the face box whatever the scale: a scale of 1.5 gives an offset of
  // -0.25, so it spans -0.25 to 1.25.
  constexpr float kOffset = (1 - kScale) / 2;
  static const PartModelSpec model = {
      .windowWidth = kWindow,
      .windowHeight = kWindow,
      .offset = {kOffset, kOffset},
      .scale = {kScale, kScale},
      .parts = {trainPart(kRightEye), trainPart(kLeftEye), trainPart(kNose), trainPart(kMouth)}};
  return model;
}

std::vector<Position> outlineOf(const FaceLook& look) {
  std::vector<Position> points;
  for (const Ring& ring : kRings) {
    const Ellipse& ellipse = look.*ring.around;
    for (int32_t i = 0; i < ring.count; ++i) {
      // Starts at the top and runs clockwise on the screen, as y points down. Of 12 points, number
      // 3 is rightmost and number 6 lowest.
      const float angle = 2 * kPi * i / ring.count;
      points.push_back({ellipse.centre.x + ring.radius * ellipse.radiusX * std::sin(angle),
                        ellipse.centre.y - ring.radius * ellipse.radiusY * std::cos(angle)});
    }
  }
  return points;
}

PartModelSpec trainedAllParts() {
  constexpr float kPatchUnits = kPatch * kPartWindowPixel;
  const FaceLook look;
  const std::vector<Position> outline = outlineOf(look);
  PartModelSpec model = trainedParts();
  model.kind = "ALLP";
  model.parts.clear();
  for (const Ring& ring : kRings) {
    const Position origin = (look.*kMainParts[ring.foundBy]).centre;
    for (int32_t i = 0; i < ring.count; ++i) {
      // Taken before the new part is added, so it is that part's own index and also its index in
      // the outline.
      const int32_t slot = countOf(model.parts);
      PartSpec& part = model.parts.emplace_back(trainedParts().parts[ring.foundBy]);
      part.id = idOfSlot(slot);
      // The anchor is a fraction of the patch, which spans 16 * 4.4 = 70.4 units. A point 35.2
      // units right of the main part's centre gets 1, the right edge.
      part.anchor = {0.5f + (outline[slot].x - origin.x) / kPatchUnits,
                     0.5f + (outline[slot].y - origin.y) / kPatchUnits};
    }
  }
  return model;
}

Blob CheckSpec::toBlob() const {
  BlobWriter out("PART", format, "----", format == "CHK1" ? 20 : kPayloadOffset);
  out.i32(countOf(components)).i32(dimension).pointerField(3).f32(threshold).unread(4);
  // Stored table by table, not component by component. Each mean must hold `dimension` values and
  // each precision the square of that.
  for (const auto table : {&Component::mean, &Component::precision}) {
    for (const Component& component : components) {
      out.all(component.*table);
    }
  }
  for (const Component& component : components) {
    out.f32(component.constant);
  }
  return out.finish();
}

CheckSpec drawnFaceCheck() {
  CheckSpec check = {.threshold = -6};
  // In steps of 0.2, so a roll up to 0.7 is at most 0.1 from a component. That is 0.032 after
  // division by pi, a third of the deviation allowed.
  for (const float roll : {-0.6f, -0.4f, -0.2f, 0.0f, 0.2f, 0.4f, 0.6f}) {
    check.components.push_back(componentAt(roll));
  }
  return check;
}

Blob ShapeSpec::toBlob() const {
  // Room for 30 modes of 55 points: 110 rows * 30 floats * 4 bytes = 13200. The mean adds 440
  // bytes and the limits 120, which makes 13760.
  constexpr size_t kBasisSize = 13200;
  constexpr size_t kDataSize = 13760;
  BlobWriter out("ALLP", "SHP3");
  out.i32(countOf(poses)).unread(4).pointerField();
  for (const Pose& pose : poses) {
    out.f32(pose.yawMin).f32(pose.yawMax).i32(countOf(pose.modes)).unread(4).pointerField(3);
  }
  for (const Pose& pose : poses) {
    const size_t start = out.position();
    // Each point has a row for x and then one for y, with one value per mode. Rows are packed, so
    // 10 modes fill 4400 bytes and the gap comes after the last row. More than 30 modes would not
    // fit.
    for (size_t row = 0; row < 2 * pose.mean.size(); ++row) {
      for (const std::vector<Position>& mode : pose.modes) {
        out.f32(row % 2 == 0 ? mode[row / 2].x : mode[row / 2].y);
      }
    }
    out.unread(start + kBasisSize - out.position()).all(pose.mean).all(pose.limits);
    out.unread(start + kDataSize - out.position());
  }
  return out.finish();
}

ShapeSpec drawnFaceShapes(int32_t modeCount) {
  constexpr size_t kFewest = 44;
  Random random(1);
  ShapeSpec::Pose pose = {.mean = outlineOf({}), .limits = std::vector<float>(modeCount, 1)};
  for (int32_t i = 0; i < modeCount; ++i) {
    std::vector<Position> mode(pose.mean.size());
    for (Position& point : mode) {
      point = {random.real(-1, 1), random.real(-1, 1)};
    }
    // Cleaning the first 44 points and the other 11 separately leaves no similarity in either
    // group, and hence none in the whole outline.
    removeSimilarity(std::span(mode).first(kFewest), std::span(pose.mean).first(kFewest));
    removeSimilarity(std::span(mode).subspan(kFewest), std::span(pose.mean).subspan(kFewest));
    pose.modes.push_back(mode);
  }
  return {{pose}};
}

}  // namespace qev::face::test

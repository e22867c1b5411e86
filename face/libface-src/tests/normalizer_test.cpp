/*
 * Tests face normalisation by comparing small normalised images with upright drawings, with each
 * other, or with greys worked out by hand. The simpler types are checked for the same result at
 * any roll and size; types 5 and 6, which go through a depth map, are also fed photographs that
 * render() makes from that same map. The last tests run the two fills for hidden pixels directly,
 * without a face. meanDifference() is the common measure, and it looks only at the middle half of
 * each side.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "analysis.h"
#include "normalizer/occlusion_fill.h"

namespace qev::face::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

// Over the middle of two faces, where neither shows background.
float meanDifference(const Image& a, const Image& b) {
  // For 64 x 64 images this leaves columns and rows 16 to 47. The width is used for both
  // directions, so the images must be square and equal in size.
  const int32_t margin = a.width / 4;
  const int32_t side = a.width - 2 * margin;
  float sum = 0;
  for (int32_t y = margin; y < margin + side; ++y) {
    for (int32_t x = margin; x < margin + side; ++x) {
      sum += std::abs(a.at(x, y) - b.at(x, y));
    }
  }
  return sum / (side * side);
}

TEST(NormalizerTest, NamesAndWorkSizes) {
  EXPECT_EQ(convertAlignType("ALIGN_TYPE_EYES_NOSE_MOUTH2"), AlignType{4});
  // Names are matched by case: the lower-case form is unknown and gives 0.
  EXPECT_EQ(convertAlignType("align_type_eyes"), AlignType{0});
  EXPECT_STREQ(convertAlignType(AlignType{6}), "ALIGN_TYPE_SYNTHESIZE_FRONTAL2");
  EXPECT_STREQ(convertAlignType(AlignType{0}), "(Undef)");
  EXPECT_STREQ(convertAlignType(AlignType{7}), "(Undef)");
  // 102400 is a third of 640 * 480. Types 5 and 6 need more than that for the same image.
  EXPECT_EQ(FaceNormalizer::getWorkSize(640, 480, AlignType{4}), 102400u);
  EXPECT_EQ(FaceNormalizer::getWorkSize(640, 480, AlignType{5}), 320000u);
  EXPECT_EQ(FaceNormalizer::getWorkSize(640, 480, AlignType{6}), 195260u);
}

TEST(NormalizerTest, AFailureWritesNothingAndLeavesTheBlockUsable) {
  const Sitter sitter;
  const LocatedFace face = sitter.located();
  Image out(8, 8, 1);
  // A third of the pixels of a 160 x 120 image is enough for type 2 but not for type 5, so a
  // single block shows both the refusal and, at the end, a success.
  OddBuffer work(160 * 120 / 3);
  FaceNormalizer normalizer;
  EXPECT_EQ(normalizer.normalize(planeOf(out), face, AlignType{1}), EngineResult::kNoWork);
  normalizer.attachWork(work.size(), work.data());
  EXPECT_EQ(normalizer.normalize(planeOf(out), face, AlignType{5}), EngineResult::kWorkTooSmall);
  EXPECT_EQ(normalizer.normalize(planeOf(out), face, AlignType{0}), EngineResult::kInvalidModel);
  EXPECT_EQ(normalizer.normalize(planeOf(out), face, AlignType{7}), EngineResult::kInvalidModel);
  EXPECT_EQ(normalizer.normalizeRect(planeOf(out), {nullptr, -24, 1, 1}, {}),
            EngineResult::kWorkTooSmall);
  // Checked only after every refusal, so one stray write by any of them would show.
  EXPECT_THAT(out.pixels, Each(1));

  const auto [rightEye, leftEye, nose, mouth] = sitter.points;
  const MainPoints relative = {
      {rightEye.x, rightEye.y}, {leftEye.x, leftEye.y}, {nose.x, nose.y}, {mouth.x, mouth.y}};
  normalizer.normalizeRelative(planeOf(out), face.image, AlignType{2}, face.info, relative);
  // The block is still the one attached before the failures, and the image must equal that of a
  // fresh call.
  EXPECT_EQ(out.pixels, normalized(face, 8, 8, 2).pixels);
}

TEST(NormalizerTest, EachTypeGivesNearlyOneImageAtEveryRollAndSize) {
  for (int32_t type = 1; type <= 6; ++type) {
    // Type 4 centres on the eyes, and finds the drawn face 3 % larger than it is.
    const float size = type == 4 ? 64 / 1.033f : 64;
    const float centreY = type == 4 ? 32 - kEyeLine * size / kFrameSize : 32;
    // Types 1 to 4 have a drawing as their reference. Types 5 and 6 change the picture itself, so
    // they are compared with their own output for the usual upright face.
    const Image upright = type <= 4 ? drawScene(64, 64, {{{32, centreY}, size}})
                                    : normalized(Sitter().located(), 64, 64, type);
    for (const auto [roll, faceSize] : {Position{0, 100}, {0.5f, 60}, {-1.2f, 90}, {2.8f, 200}}) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", roll " << roll);
      const DrawnFace face = {{150, 140}, faceSize, roll};
      const Image scene = drawScene(300, 300, {face});
      FaceInfo info = {};
      // Stated angles that differ from the drawn ones show where the returned angles come from.
      // Types 1 and 2 hand back the stated 0.1 and 0.3; the others work them out from the points,
      // so they give the drawn roll and a yaw near 0.
      info.angles = {0.1f, 0.2f, 0.3f};
      PoseAngles angles;
      const Image result =
          normalized({planeOf(scene), info, pointsOf(face)}, 64, 64, type, &angles);
      EXPECT_LT(meanDifference(result, upright), 7);
      EXPECT_NEAR(angles.roll, type <= 2 ? 0.1f : roll, 1e-3f);
      EXPECT_NEAR(angles.yaw, type <= 2 ? 0.3f : 0, 0.05f);
    }
  }
}

// Nothing is compared here: the test asks only that the calls return. The first has four equal
// points and so no distance to scale by, and the second spoils the nose alone. 1e30 is far beyond
// any whole-number pixel position, and NaN fails every comparison.
TEST(NormalizerTest, DegeneratePointsAreSafeWithEveryType) {
  const Image scene = randomImage(40, 30);
  for (int32_t type = 1; type <= 6; ++type) {
    for (const float value : {0.0f, 20.0f, 1e30f, kNan}) {
      const Point point = {value, value};
      normalized({planeOf(scene), {}, {point, point, point, point}}, 64, 64, type);
      normalized({planeOf(scene), {}, {{10, 10}, {20, 10}, point, {15, 20}}}, 64, 64, type);
    }
  }
}

// Rows must read the same in both directions. With an even side the nose tip therefore fills two
// cells, side / 2 - 1 and side / 2, such as columns 39 and 40 of 80.
template <typename Depth>
void expectDepthMap(const Depth* map, int32_t side, int32_t tipRow, Depth tip, Depth rim,
                    Depth noFace, int32_t noFaceCells) {
  std::vector<Depth> cells(map, map + side * side);
  for (int32_t row = 0; row < side; ++row) {
    const std::span line(map + row * side, side);
    EXPECT_TRUE(std::equal(line.begin(), line.end(), line.rbegin()));
  }
  EXPECT_EQ(map[tipRow * side + side / 2], tip);
  EXPECT_EQ(std::ranges::count(cells, tip), 2);
  // The cells without a face have to go before the extremes are taken, since their marker is
  // larger than the rim and would pass for the maximum.
  EXPECT_EQ(std::erase(cells, noFace), size_t(noFaceCells));
  EXPECT_EQ(std::ranges::min(cells), tip);
  EXPECT_EQ(std::ranges::max(cells), rim);
}

TEST(SynthesisTest, TheDepthMapsHaveTheirCountsAndExtremes) {
  expectDepthMap<float>(kFrontalModel.pointDepth, 80, 47, -16.22442f, 14.9465f, 100, 1788);
  expectDepthMap<uint8_t>(kFrontalModel2.depthMap, 64, 36, 6, 243, 255, 1102);
}

TEST(SynthesisTest, AFrontalFaceKeepsEverySecondPixel) {
  const Sitter sitter;
  const Image intermediate = normalized(sitter.located(), 160, 160, 3);
  const Image frontal = normalized(sitter.located(), 80, 80, 5);
  for (int32_t y = 1; y < 78; ++y) {
    for (int32_t x = 0; x < 79; ++x) {
      // 50 lies between the deepest face cell, about 15, and the marker 100 for no face, so it
      // separates the two.
      const bool onFace = kFrontalModel.pointDepth[y * 80 + x] < 50;
      ASSERT_NEAR(frontal.at(x, y), onFace ? intermediate.at(2 * x, 2 * y) : 0, 1)
          << x << ", " << y;
    }
  }
}

// Brings both kinds of map to one scale, measured in cells. A byte of 6 becomes 6 / 8 - 8 = -7.25,
// and the marker 255 becomes the 100 that the other map uses.
float depthOf(const FrontalModel& model, int32_t cell) {
  if (model.pointDepth != nullptr) {
    return model.pointDepth[cell];
  }
  return model.depthMap[cell] == 255 ? 100 : model.depthMap[cell] / 8.0f - 8;
}

// Paints a drawn face on the depth map and photographs that.
Image render(const FrontalModel& model, const HeadView& view) {
  constexpr int32_t kDots = 4;  // along each side of a cell
  const int32_t side = model.gridWidth * kDots;
  const Image paint = drawScene(side, side, {{{side / 2.0f, side / 2.0f}, float(side)}});
  const float unitsPerDot = kFrameSize / side;
  Image photo(240, 240, 90);
  std::vector<float> nearest(photo.pixels.size(), 1000);
  for (int32_t y = 0; y < side; ++y) {
    for (int32_t x = 0; x < side; ++x) {
      // Each cell is painted as 4 x 4 dots of the same depth, so dividing by kDots finds the cell.
      // Depth is counted in cells and therefore needs kDots * unitsPerDot to reach the head's
      // units.
      const float depth = depthOf(model, y / kDots * model.gridWidth + x / kDots);
      const HeadPoint point = {(x + 0.5f) * unitsPerDot - 84.5f, (y + 0.5f) * unitsPerDot - 66.05f,
                               depth * kDots * unitsPerDot};
      const Position seen = view.project(point);
      // Dots off the face are all sent to pixel 0, which keeps the index in range at the price of
      // a meaningless corner pixel. Dots on the face must project inside the photograph.
      const size_t pixel = depth < 50 ? int(seen.y) * photo.stride + int(seen.x) : 0;
      // The smallest depth wins, so a near part such as the nose hides what lies behind it
      // whatever order the dots come in.
      if (view.turn(point).z < nearest[pixel]) {
        nearest[pixel] = view.turn(point).z;
        photo.pixels[pixel] = paint.at(x, y);
      }
    }
  }
  return photo;
}

TEST(SynthesisTest, BringsATurnedHeadNearerToTheFrontalOne) {
  const struct {
    int32_t type;
    const FrontalModel& model;
    const HeadTemplate& head;
  } methods[] = {{5, kFrontalModel, kReferenceHead}, {6, kFrontalModel2, kHeadOf3DFit}};
  for (const auto& method : methods) {
    const auto seenAs = [&](int32_t type, float roll, float pitch, float yaw) {
      const HeadView view = {roll, pitch, yaw, 0.6f, {120, 120}};
      const Image photo = render(method.model, view);
      return normalized({planeOf(photo), {}, pointsOf(view, method.head)}, 64, 64, type);
    };
    for (const auto [roll, pitch, yaw] : {PoseAngles{0, 0, 0.6f}, {-1, 0.25f, -0.5f}}) {
      SCOPED_TRACE(testing::Message() << "type " << method.type << ", yaw " << yaw);
      // Type 3 is the flat counterpart of 5, and type 4 that of 6. Each is compared with its own
      // frontal result, so only the change caused by turning the head counts.
      const int32_t flatType = method.type - 2;
      const float flat =
          meanDifference(seenAs(flatType, roll, pitch, yaw), seenAs(flatType, 0, 0, 0));
      const float synthesised =
          meanDifference(seenAs(method.type, roll, pitch, yaw), seenAs(method.type, 0, 0, 0));
      EXPECT_LT(synthesised, 0.6f * flat);
    }
  }
}

// Negative values are hidden pixels, and -2 is no face.
template <typename Fill>
std::vector<uint8_t> middleRowAfter(Fill fill, const std::vector<std::vector<int>>& rows) {
  Image image(countOf(rows[0]), countOf(rows));
  std::vector<PointFlag> flags;
  for (const std::vector<int>& row : rows) {
    for (const int grey : row) {
      // The image has no spare bytes between rows, so the number of flags so far is also the index
      // of the current pixel.
      image.pixels[flags.size()] = std::max(grey, 0);
      flags.push_back(grey >= 0    ? PointFlag::kVisible
                      : grey == -1 ? PointFlag::kHidden
                                   : PointFlag::kNoFace);
    }
  }
  fill(planeOf(image), flags.data());
  return image.cut(0, 1, image.width, 1);
}

TEST(OcclusionFillTest, TheMirrorFillPrefersOppositeNeighbours) {
  const auto filled = [](int left, int right, int up, int down) {
    return middleRowAfter(fillOccludedMirror,
                          {{0, up, 0, 0, 0}, {left, -1, right, 99, -1}, {0, down, 0, 0, 0}})[1];
  };
  // The hidden pixel has 99 as its mirror image. With four visible neighbours it takes their mean,
  // 151 / 4 = 37. With one pair of opposite neighbours it takes that pair's mean, 31 / 2 = 15 or
  // 120 / 2 = 60. With no complete pair the mirror pixel is used.
  EXPECT_EQ(filled(10, 21, 40, 80), 37);
  EXPECT_EQ(filled(10, 21, -2, 80), 15);
  EXPECT_EQ(filled(-2, 21, 40, 80), 60);
  EXPECT_EQ(filled(10, -2, 40, -2), 99);
}

TEST(OcclusionFillTest, TheGradientFillGrowsFromVisibleNeighboursPassByPass) {
  // A pixel takes its neighbour's grey plus the step between their mirror images. Column 1 gives
  // 100 + 10 - 0 = 110 and column 3 gives 250 + 60 - 100 = 210; in the next pass column 2 averages
  // 110 + 20 and 210 - 30 to 155.
  const std::vector<int> none(10, -2);
  // The mirror image rises by 10, 20, 30 and 40. The middle pixel waits for both its neighbours.
  EXPECT_THAT(middleRowAfter(fillOccludedGradient,
                             {none, {100, -1, -1, -1, 250, 100, 60, 30, 10, 0}, none}),
              ElementsAre(100, 110, 155, 210, 250, 100, 60, 30, 10, 0));
  // Clamped; and where the mirror is hidden too, the neighbours' mean serves at once.
  EXPECT_THAT(
      middleRowAfter(fillOccludedGradient, {none, {250, -1, -2, 40, -1, -1, 81, -2, 90, 0}, none}),
      ElementsAre(250, 255, 0, 40, 40, 60, 81, 0, 90, 0));
}

}  // namespace
}  // namespace qev::face::test

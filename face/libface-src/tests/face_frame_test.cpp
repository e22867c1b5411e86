/*
 * Checks the frames and head poses computed from eye, nose and mouth points. Most tests project a
 * reference head through a HeadView with chosen angles and scale, run a fit on the points and
 * expect the view back, while others use hand-made points with worked-out corners. The helpers
 * compare frames corner by corner and poses angle by angle.
 */
#include "normalizer/face_frame.h"

#include <gtest/gtest.h>

#include <numbers>

#include "main_points.h"

namespace qev::face::test {
namespace {

void expectNear(Point actual, Point expected) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f);
  EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

void expectFrame(const FaceFrame& actual, const FaceFrame& expected) {
  for (size_t corner = 0; corner < 4; ++corner) {
    expectNear(actual.corners()[corner], expected.corners()[corner]);
  }
  expectNear({actual.width, actual.height}, {expected.width, expected.height});
}

// Pose angles have the same signs as the view here, unlike the exported pose, which negates roll
// and yaw.
void expectPose(const HeadPose& pose, const HeadView& view) {
  EXPECT_NEAR(pose.angles.roll, view.aboutZ, 1e-3f);
  EXPECT_NEAR(pose.angles.pitch, view.aboutX, 1e-3f);
  EXPECT_NEAR(pose.angles.yaw, view.aboutY, 1e-3f);
  EXPECT_NEAR(pose.scale, view.scale, 1e-3f);
}

TEST(FaceFrameTest, TheEyesGiveTheReferenceSquare) {
  // Eyes 61 apart mean scale 1. The midpoint (130.5, 100) gives the top at 100 - 66.05 and the
  // bottom at 100 + 102.95. The corners are 168 apart across, although the width is 169.
  constexpr FaceFrame kUpright = {
      {46.5f, 33.95f}, {214.5f, 33.95f}, {46.5f, 202.95f}, {214.5f, 202.95f}, 169, 169};
  expectFrame(computeEyesFrame({100, 100}, {161, 100}).frame, kUpright);
  // The mouth is 68 below the eye line, which gives the full height; its sideways position has no
  // effect.
  expectFrame(computeEyesMouthFrame({100, 100}, {161, 100}, {140, 168}).frame, kUpright);
  expectNear(kUpright.centre(), {130.5f, 118.45f});

  const EyeLineFrame sideways = computeEyesFrame({0, 0}, {0, 61});
  expectFrame(
      sideways.frame,
      {{66.05f, -53.5f}, {66.05f, 114.5f}, {-102.95f, -53.5f}, {-102.95f, 114.5f}, 169, 169});
  EXPECT_FLOAT_EQ(sideways.rotation, -std::numbers::pi_v<float> / 2);
}

TEST(FaceFrameTest, TheMouthSetsTheHeight) {
  // The eye line has a slope of 3 in 4, and the mouth is 34 from it.
  const FaceFrame frame = computeEyesMouthFrame({0, 0}, {48.8f, 36.6f}, {-20.4f, 27.2f}).frame;
  expectNear({frame.width, frame.height}, {169, 84.5f});
  // The centre lies 18.45 below the eyes at full height, so 9.225 here, measured along (-0.6,
  // 0.8), the direction at right angles to the eye line.
  expectNear(frame.centre(), {24.4f - 0.6f * 9.225f, 18.3f + 0.8f * 9.225f});
}

TEST(FaceFrameTest, EyesLessThanAPixelApartCountAsOnePixel) {
  // Pairs a horizontal eye distance with the one that is used: the sign is kept, and 0 counts as
  // +1.
  for (const auto [across, counted] : {Point{0.5f, 1}, {0, 1}, {-0.5f, -1}}) {
    const float angle = std::atan2(2.0f, counted);
    EXPECT_FLOAT_EQ(computeEyesMouthFrame({0, 0}, {across, 2}, {5, 5}).rotation, -angle);
    EXPECT_FLOAT_EQ(fitFaceFrame({{0, 0}, {across, 2}, {3, 3}, {5, 5}}).pose.angles.roll, angle);
  }
}

TEST(FaceFrameTest, BothFitsRecoverAProjectedHeadAtEveryRoll) {
  for (const float roll : {-3.0f, -2.0f, -0.9f, -0.785f, -0.7f, 0.0f, 0.4f, 2.0f, 2.356f, 3.0f}) {
    for (const auto [pitch, yaw] : {Point{0, 0}, {0.3f, -0.5f}, {-0.4f, 0.7f}}) {
      SCOPED_TRACE(testing::Message() << roll << ", " << pitch << ", " << yaw);
      const HeadView view = {roll, pitch, yaw, 1.5f, {200, 120}};
      expectPose(fitFaceFrame(pointsOf(view)).pose, view);
      // This fit has a reference head of its own and recovers the view only from points made with
      // it.
      expectPose(fitFaceFrame3D(pointsOf(view, kHeadOf3DFit)).pose, view);
      // The plain estimate scales two angles: a pitch of 0.3 comes out as 0.3915 and a yaw of -0.5
      // as -0.5309.
      expectPose(estimateHeadPose(pointsOf(view)), {roll, 1.305f * pitch, 1.0617f * yaw, 1.5f});
    }
  }
}

TEST(FaceFrameTest, OneFitTurnsItsFrameAboutTheEyesAndTheOtherAboutItsCentre) {
  const HeadView view = {.aboutZ = std::numbers::pi_v<float> / 2, .scale = 2};
  HeadView sloped = view;
  sloped.aboutZ = std::atan2(0.6f, 0.8f);
  const FaceFrame frame = fitFaceFrame(pointsOf(sloped)).frame;
  const auto corner = [&](float x, float y) { return pointOf(sloped.project({x, y, 0})); };
  expectFrame(frame, {corner(-84.5f, -66.05f), corner(84.5f, -66.05f), corner(-84.5f, 102.95f),
                      corner(84.5f, 102.95f), 338, 338});
  // At a quarter turn the centre stays at (0, 36.9), straight below the eyes; turning about the
  // eyes would have moved it to the side.
  expectFrame(fitFaceFrame3D(pointsOf(view, kHeadOf3DFit)).frame,
              {{169, -132.1f}, {169, 205.9f}, {-169, -132.1f}, {-169, 205.9f}, 338, 338});
}

TEST(FaceFrameTest, The3DFitDoesNotReadTheReferenceFaceAsFrontal) {
  EXPECT_NEAR(fitFaceFrame3D(pointsOf(HeadView())).pose.angles.pitch, 0.0447f, 1e-3f);
}

}  // namespace
}  // namespace qev::face::test

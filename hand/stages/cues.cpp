/*
 * Turns motion and depth into one map of how likely each sample belongs to a moving hand. The
 * speed of the whole hand first sets a weight for each cue. The magnitude, direction and depth
 * cues then fill a map each, and combineCues multiplies those maps under the weights. Its return
 * value tells how far to rely on the result rather than on colour, which has a weight here but no
 * map.
 */
#include "stages/cues.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "stages/sample_arrays.h"

namespace qev::hand {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfTurnDegrees = 180.0f;

// How far a hand can be from its anchor, in the units of the depth image.
constexpr float kReachMin = 200.0f;
constexpr float kReachLikelyFrom = 750.0f;
constexpr float kReachLikelyTo = 1000.0f;
constexpr float kReachMax = 1100.0f;
// These two limit only how much deeper than the anchor a sample lies; the four above limit its
// distance in space.
constexpr float kBehindLikelyTo = 500.0f;
constexpr float kBehindMax = 750.0f;

// A trapezoid over speed, in which a corner at or below 0 counts as not set. With corners 2, 4, 8,
// 10 and a weight of 1, speeds 3 and 9 give 0.5 and speed 12 gives 0.
float weightAtSpeed(const CueRecord& cue, float speed) {
  const auto isBefore = [speed](float corner) { return corner > 0.0f && speed < corner; };
  if (isBefore(cue.rampUpStart)) {
    return 0.0f;
  }
  if (isBefore(cue.rampUpEnd)) {
    return cue.weight * (speed - cue.rampUpStart) / (cue.rampUpEnd - cue.rampUpStart);
  }
  // Without a start for the way down, a cue that has finished its rise keeps its full weight at
  // any higher speed.
  const bool staysUp = cue.rampDownStart <= 0.0f && cue.rampUpEnd > 0.0f;
  if (isBefore(cue.rampDownStart) || staysUp) {
    return cue.weight;
  }
  if (isBefore(cue.rampDownEnd)) {
    return cue.weight * (cue.rampDownEnd - speed) / (cue.rampDownEnd - cue.rampDownStart);
  }
  // With no corners at all the weight does not depend on speed. Otherwise the speed is past the
  // end of the ramp down.
  const bool isFlat = cue.rampUpStart == 0.0f && cue.rampUpEnd == 0.0f &&
                      cue.rampDownStart == 0.0f && cue.rampDownEnd == 0.0f;
  return isFlat ? cue.weight : 0.0f;
}

float magnitudeOnAxis(float motion, float confidence, float extent, float floor) {
  // Beyond this test both the floor and a speed below the extent give a ratio under 1.
  if (extent <= floor) {
    return 0.0f;
  }
  const float speed = std::fabs(motion);
  // The floor keeps a slow sample from dropping to 0: with an extent of 8 and a floor of 1, speed
  // 4 gives half the confidence and speed 0 an eighth.
  return speed >= extent ? confidence : std::max(floor, speed) / extent * confidence;
}

float reachFactor(float distance) {
  if (distance <= kReachMin) {
    return 0.0f;
  }
  if (distance <= kReachLikelyFrom) {
    const float rise = (distance - kReachMin) / (kReachLikelyFrom - kReachMin);
    // The cube holds back samples close to the anchor: at 475, halfway up, the factor is only
    // 0.125.
    return rise * rise * rise;
  }
  if (distance <= kReachLikelyTo) {
    return 1.0f;
  }
  return distance <= kReachMax ? (kReachMax - distance) / (kReachMax - kReachLikelyTo) : 0.0f;
}

// 1 up to 500 behind the anchor and for anything in front of it, 0.5 at 625, and 0 from 750 on.
float behindFactor(float behind) {
  return clampTo((kBehindMax - behind) / (kBehindMax - kBehindLikelyTo), 0.0f, 1.0f);
}

// From normalised image coordinates to the camera's, in the units of `depth`.
Vec2 unproject(Vec2 point, float depth, Vec2 halfViewTangent) {
  // The factor 2 stretches the offset from the image centre to -1 to 1, where 1 is the edge of the
  // view. At x = 0.75, depth 1000 and tangent 0.5 the result is 250.
  return {(point.x - 0.5f) * 2.0f * depth * halfViewTangent.x,
          (point.y - 0.5f) * 2.0f * depth * halfViewTangent.y};
}

}  // namespace

PerCue<float> computeCueWeights(const HandTrackerSettings& settings, Vec2 handMotion) {
  const float speed = length(handMotion);
  PerCue<float> weights;
  for (uint32_t cue = 0; cue < kCueCount; ++cue) {
    weights[cue] = weightAtSpeed(settings.getCue(cue), speed);
  }
  return weights;
}

void motionMagnitudeCue(const HandTrackerSettings& settings, const HandTrack& track, float* map,
                        const MotionField& motion) {
  const int32_t count = track.getSampleCount();
  const float extentX = track.getSearchExtentX() * settings.getExtentScale();
  const float extentY = track.getSearchExtentY() * settings.getExtentScale();
  if (extentX <= 0.0f || extentY <= 0.0f) {
    std::fill_n(map, count, 0.0f);
    return;
  }
  const float floor = settings.getMagnitudeFloor();
  for (int32_t i = 0; i < count; ++i) {
    const float horizontal = magnitudeOnAxis(motion.x[i], motion.confidenceX[i], extentX, floor);
    const float vertical = magnitudeOnAxis(motion.y[i], motion.confidenceY[i], extentY, floor);
    // The geometric mean needs both axes: a 0 on either one makes the sample 0.
    map[i] = std::sqrt(horizontal * vertical);
  }
}

void motionDirectionCue(const HandTrackerSettings& settings, const HandTrack& track, float* map,
                        const MotionField& motion, Vec2 handMotion) {
  const int32_t count = track.getSampleCount();
  // A still hand has no heading; atan2 would return 0 and favour samples that move toward higher
  // columns.
  if (handMotion.x == 0.0f && handMotion.y == 0.0f) {
    std::fill_n(map, count, 0.0f);
    return;
  }
  const float maxAngle = settings.getMaxAngle() / kHalfTurnDegrees * kPi;
  const float heading = std::atan2(handMotion.y, handMotion.x);
  for (int32_t i = 0; i < count; ++i) {
    const float turn = std::fabs(std::atan2(motion.y[i], motion.x[i]) - heading);
    // Takes the short way round the circle: 170 and -170 degrees are 340 apart by subtraction, but
    // 20 in truth.
    const float angle = std::min(turn, 2.0f * kPi - turn);
    const float confidence = std::sqrt(motion.confidenceX[i] * motion.confidenceY[i]);
    // With a limit of 90 degrees, a sample 30 degrees off keeps two thirds of its confidence. A
    // limit of 0 fails the test, so it is not divided by.
    map[i] = maxAngle > angle ? (maxAngle - angle) / maxAngle * confidence : 0.0f;
  }
}

void depthCue(const HandTrackerContext& context, const HandTrack& track, float* map,
              const float* depthSamples, const SamplePositions& positions,
              const HandTrackerHandHint& anchor) {
  const int32_t count = track.getSampleCount();
  if (depthSamples == nullptr) {
    fillOnes(map, count);
    return;
  }
  const Vec2 image = context.getImageSize();
  const Vec2 tangent = {std::tan(context.getFieldOfViewX() / 2.0f),
                        std::tan(context.getFieldOfViewY() / 2.0f)};
  const Vec2 origin = unproject({anchor.x, anchor.y}, anchor.depth, tangent);

  for (int32_t i = 0; i < count; ++i) {
    const float depth = depthSamples[i];
    if (depth <= 0.0f) {
      map[i] = 0.0f;
      continue;
    }
    const Vec2 point =
        unproject({positions.x[i] / image.x, positions.y[i] / image.y}, depth, tangent);
    const float sideways = point.x - origin.x;
    // Image y grows downward, so the difference is positive only for a sample higher than the
    // anchor.
    const float above = std::max(origin.y - point.y, 0.0f);  // hanging lower costs nothing
    const float behind = depth - anchor.depth;
    const float distance = std::sqrt(behind * behind + (sideways * sideways + above * above));
    map[i] = reachFactor(distance) * behindFactor(behind);
  }
}

float combineCues(float* out, const PerCue<const float*>& maps, const PerCue<float>& weights,
                  int32_t count) {
  constexpr uint32_t kMappedCues[] = {kMagnitudeCue, kDirectionCue, kDepthCue};
  float heaviest = 0.0f;
  for (const uint32_t cue : kMappedCues) {
    if (maps[cue] != nullptr) {
      heaviest = std::max(heaviest, weights[cue]);
    }
  }

  fillOnes(out, count);
  // Leaves before the divisions by the heaviest weight.
  if (heaviest == 0.0f) {
    return 0.0f;
  }
  for (const uint32_t cue : kMappedCues) {
    if (const float* map = maps[cue]) {
      // The heaviest cue applies its map in full. One with half that weight turns a map value of
      // 0.5 into 0.75.
      const float influence = weights[cue] / heaviest;
      for (int32_t i = 0; i < count; ++i) {
        out[i] *= mix(1.0f, map[i], influence);
      }
    }
  }
  return heaviest / (heaviest + weights[kColourCue]);
}

}  // namespace qev::hand

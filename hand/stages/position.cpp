/*
 * Applies a displacement to a hand and derives the steadier position that is reported. The true
 * centre takes the displacement in full, while the velocity takes only the share that
 * smoothingFactor allows. The reported centre advances by that velocity and is then drawn toward
 * the true centre, which must therefore be updated first.
 */
#include "stages/position.h"

namespace qev::hand {

float smoothingFactor(const HandTrackerSettings& settings, const HandTrack& track,
                      Vec2 displacement, Vec2 step) {
  constexpr int32_t kFirstSmoothedAge = 2;
  // Measured in grid steps, so the speed limits keep their meaning when the window and its step
  // grow.
  const float speed = length({displacement.x / step.x, displacement.y / step.y});
  const float least = settings.getMinSmoothing();
  const auto [fallStart, fallEnd, riseStart, riseEnd] = settings.getSmoothingSpeeds();

  if (track.getAge() < kFirstSmoothedAge || speed <= fallStart) {
    return 1.0f;
  }
  if (speed < fallEnd) {
    // With a least factor of 0.2 and a fall from 1 to 3, speed 2 gives 0.6.
    return 1.0f - (1.0f - least) * (speed - fallStart) / (fallEnd - fallStart);
  }
  if (speed <= riseStart) {
    return least;
  }
  if (speed < riseEnd) {
    return least + (1.0f - least) * (speed - riseStart) / (riseEnd - riseStart);
  }
  // After the tests above only a NaN can fail this one, and it gets the least factor.
  return speed >= riseEnd ? 1.0f : least;
}

void moveHand(const HandTrackerContext& context, HandTrack& track, Vec2 displacement) {
  const Vec2 image = context.getImageSize();
  track.setCentreX(track.getCentreX() + displacement.x / image.x);
  track.setCentreY(track.getCentreY() + displacement.y / image.y);

  const float factor =
      smoothingFactor(context, track, displacement, {track.getStepX(), track.getStepY()});
  track.setVelocityX(mix(track.getVelocityX(), displacement.x, factor));
  track.setVelocityY(mix(track.getVelocityY(), displacement.y, factor));

  // The reported centre follows the smoothed velocity. The less it is being smoothed, the more it
  // is pulled back onto the true centre.
  Vec2 reported = {track.getReportedX() + track.getVelocityX() / image.x,
                   track.getReportedY() + track.getVelocityY() / image.y};
  const float least = context.getMinSmoothing();
  // At 1 the factor is 1 at any speed, so the reported centre already moves exactly as the true
  // one, and the pull would divide by zero.
  if (least < 1.0f) {
    // A factor of 0.6 over a least of 0.2 pulls halfway; a factor of 1 puts the reported centre on
    // the true one.
    const float pull = (factor - least) / (1.0f - least);
    reported.x = mix(reported.x, track.getCentreX(), pull);
    reported.y = mix(reported.y, track.getCentreY(), pull);
  }
  track.setReportedX(reported.x);
  track.setReportedY(reported.y);
}

}  // namespace qev::hand

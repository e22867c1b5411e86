// For tests that reach behind the exported functions.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "scene.h"
#include "status.h"
#include "tracker/tracker.h"

namespace qev::hand::test {

inline constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

using Floats = std::vector<float>;

inline auto areNear(const Floats& expected, float tolerance = 1e-5f) {
  return ::testing::Pointwise(::testing::FloatNear(tolerance), expected);
}

// A tracker with the shipped tuning, in the middle of a blank frame.
class TrackerFixture : public ::testing::Test {
 protected:
  static constexpr int32_t kMaxHands = 4;

  TrackerFixture() {
    tracker.setWindowScale(1.0f);
    tracker.setImage(blank.data());
  }

  // All in pixels.
  HandTrack& addHand(float x, float y, float width, float height) {
    const Rect seed = seedAt({x, y}, width, height);
    EXPECT_TRUE(tracker.addHand(seed.x, seed.y, seed.width, seed.height));
    return tracker.getTracks().back();
  }

  // A hand with a sample on each pixel, from (left, top).
  HandTrack& addGrid(int left, int top, int columns, int rows) {
    HandTrack& track = addHand(left + columns / 2.0f, top + rows / 2.0f, columns, rows);
    track.setColumns(columns);  // the count itself is at the mercy of rounding
    track.setRows(rows);
    track.setSampleCount(columns * rows);
    return track;
  }

  Game game{kMaxHands};
  void* context = game.context();
  HandTracker& tracker = trackerAt(context);
  const FrameBuffers& buffers = tracker.getBuffers();
  Frame blank;
};

}  // namespace qev::hand::test

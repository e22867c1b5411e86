// The tracking rules with the shipped tuning, spelled out as plain formulas with no work shared.
// It uses none of the library's code: the tests hold the library against it bit for bit, and the
// benchmark times the two side by side.
#pragma once

#include <cstdint>
#include <vector>

#include "qev/hand/hand_tracker.h"
#include "scene.h"

namespace qev::hand::test {

struct LiteralGrid {
  int columns = 0;
  int rows = 0;
  int extentX = 0;
  int extentY = 0;
  std::vector<int32_t> x;
  std::vector<int32_t> y;
  std::vector<uint8_t> previousLuma;
  std::vector<uint8_t> luma;
  std::vector<float> weight;
};

struct LiteralMotion {
  std::vector<float> x;
  std::vector<float> y;
  std::vector<float> confidenceX;
  std::vector<float> confidenceY;

  bool operator==(const LiteralMotion&) const = default;
};

// For a grid in a Frame. Reuses the memory of `motion`.
void estimateLiteralMotion(const LiteralGrid& grid, LiteralMotion& motion);

// One hand under the default frame parameters.
class LiteralHand {
 public:
  LiteralHand(uint32_t id, const Frame& frame, const Rect& seed);

  // For a depth image that covers the whole frame.
  void setDepth(const HandTrackerDepthImage& depth);
  void setHint(const HandTrackerHandHint& hint) { hint_ = hint; }
  void update(const Frame& frame);

  const HandTrackerHand& record() const { return record_; }

 private:
  struct Pair {
    float x = 0.0f;
    float y = 0.0f;
  };

  bool isInside(int i) const;
  void look(const Frame& frame);
  void remember();
  void weighColours(float contrast);
  Pair meanMotion() const;
  float magnitudeCue(int i) const;
  float depthCue(int i) const;
  void followCues(float speed, Pair& displacement);
  void measureSpread();
  void measureDepth();
  float confidence() const;

  HandTrackerHand record_;
  HandTrackerHandHint hint_ = {};
  LiteralGrid grid_;
  LiteralMotion motion_;
  std::vector<uint8_t> u_;
  std::vector<uint8_t> v_;
  std::vector<float> likelihood_;
  std::vector<float> evidence_;
  std::vector<float> depths_;
  int count_ = 0;
  int reference_[3] = {};
  int movingFrames_ = 0;
  float step_ = 0.0f;
  float referenceDepth_ = 0.0f;
  Pair window_;
  Pair tangent_;
  Pair spread_;
  Pair referenceSpread_;
};

}  // namespace qev::hand::test

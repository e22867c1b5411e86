#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "numeric.h"
#include "qev/hand/hand_tracker.h"
#include "state/work_memory.h"

namespace qev::hand {

struct Colour {
  float y = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
};

#pragma pack(push, 4)

// One hand: a slot of the track list, with six arrays that hold a value for each grid sample.
class HandTrack {
 public:
  HandTrack() = default;
  HandTrack(const HandTrack&) = delete;

  // Copies the hand into this slot: the arrays' contents move, the arrays themselves do not.
  HandTrack& operator=(const HandTrack& source);

  static size_t getStorageSize(int32_t samples);

  // Places the arrays in getStorageSize(samples) bytes and resets the hand.
  bool bindStorage(int32_t samples, void* memory);

  // Forgets the hand. Seeding fills the arrays that this leaves as they are.
  void reset();

  float* getLikelihood() const { return likelihood_; }
  float* getCueLikelihood() const { return cueLikelihood_; }
  float* getColourWeight() const { return colourWeight_; }
  uint8_t* getPreviousLuma() const { return previousLuma_; }
  float* getPrior() const { return prior_; }
  float* getDepthSamples() const { return depthSamples_; }

  int32_t getSampleCapacity() const { return sampleCapacity_; }
  void setSampleCapacity(int32_t value) { sampleCapacity_ = value; }

  uint32_t getId() const { return state_.id; }
  void setId(uint32_t value) { state_.id = value; }

  float getCentreX() const { return state_.centreX; }
  float getCentreY() const { return state_.centreY; }
  void setCentreX(float value) { state_.centreX = value; }
  void setCentreY(float value) { state_.centreY = value; }

  float getReportedX() const { return state_.reportedX; }
  float getReportedY() const { return state_.reportedY; }
  void setReportedX(float value) { state_.reportedX = value; }
  void setReportedY(float value) { state_.reportedY = value; }

  float getWidth() const { return state_.width; }
  float getHeight() const { return state_.height; }
  void setWidth(float value) { state_.width = value; }
  void setHeight(float value) { state_.height = value; }

  float getConfidence() const { return state_.confidence; }
  void setConfidence(float value) { state_.confidence = clampTo(value, 0.0f, 1.0f); }

  float getSeedWidth() const { return state_.seedWidth; }
  float getSeedHeight() const { return state_.seedHeight; }
  void setSeedWidth(float value) { state_.seedWidth = value; }
  void setSeedHeight(float value) { state_.seedHeight = value; }

  float getDepth() const { return state_.depth; }
  float getReferenceDepth() const { return state_.referenceDepth; }
  float getDepthCoverage() const { return state_.depthCoverage; }
  void setDepth(float value) { state_.depth = value; }
  void setReferenceDepth(float value) { state_.referenceDepth = value; }
  void setDepthCoverage(float value) { state_.depthCoverage = value; }

  int32_t getAge() const { return state_.age; }
  void incrementAge() { ++state_.age; }

  int32_t getWeakFrames() const { return state_.weakFrames; }
  void incrementWeakFrames() { ++state_.weakFrames; }
  void resetWeakFrames() { state_.weakFrames = 0; }

  int32_t getStillFrames() const { return std::max(state_.stillFrames, 0); }
  void incrementStillFrames() { ++state_.stillFrames; }
  void resetStillFrames() { state_.stillFrames = -1; }

  int32_t getMovingFrames() const { return state_.movingFrames; }
  void incrementMovingFrames() { ++state_.movingFrames; }
  void resetMovingFrames() { state_.movingFrames = 0; }

  bool getStill() const { return state_.still; }
  void setStill(bool value) { state_.still = value; }

  float getSeedWindowWidth() const { return state_.seedWindowWidth; }
  float getSeedWindowHeight() const { return state_.seedWindowHeight; }
  void setSeedWindowWidth(float value) { state_.seedWindowWidth = value; }
  void setSeedWindowHeight(float value) { state_.seedWindowHeight = value; }

  float getWindowWidth() const { return state_.windowWidth; }
  float getWindowHeight() const { return state_.windowHeight; }
  void setWindowWidth(float value) { state_.windowWidth = value; }
  void setWindowHeight(float value) { state_.windowHeight = value; }

  float getStepX() const { return state_.stepX; }
  float getStepY() const { return state_.stepY; }
  void setStepX(float value) { state_.stepX = value; }
  void setStepY(float value) { state_.stepY = value; }

  int32_t getColumns() const { return state_.columns; }
  int32_t getRows() const { return state_.rows; }
  int32_t getSampleCount() const { return state_.sampleCount; }
  void setColumns(int32_t value) { state_.columns = value; }
  void setRows(int32_t value) { state_.rows = value; }
  void setSampleCount(int32_t value) { state_.sampleCount = value; }

  float getReferenceSpreadX() const { return state_.referenceSpreadX; }
  float getReferenceSpreadY() const { return state_.referenceSpreadY; }
  void setReferenceSpreadX(float value) { state_.referenceSpreadX = value; }
  void setReferenceSpreadY(float value) { state_.referenceSpreadY = value; }

  float getSpreadX() const { return state_.spreadX; }
  float getSpreadY() const { return state_.spreadY; }
  void setSpreadX(float value) { state_.spreadX = value; }
  void setSpreadY(float value) { state_.spreadY = value; }

  float getScaleX() const { return state_.scaleX; }
  float getScaleY() const { return state_.scaleY; }
  void setScaleX(float value) { state_.scaleX = value; }
  void setScaleY(float value) { state_.scaleY = value; }

  float getVelocityX() const { return state_.velocityX; }
  float getVelocityY() const { return state_.velocityY; }
  void setVelocityX(float value) { state_.velocityX = value; }
  void setVelocityY(float value) { state_.velocityY = value; }

  int32_t getSearchExtentX() const { return state_.searchExtentX; }
  int32_t getSearchExtentY() const { return state_.searchExtentY; }
  void setSearchExtentX(int32_t value) { state_.searchExtentX = value; }
  void setSearchExtentY(int32_t value) { state_.searchExtentY = value; }

  void getReferenceColour(float* y, float* u, float* v) const;
  void setReferenceColour(float y, float u, float v) { state_.referenceColour = {y, u, v}; }

  HandTrackerHandHint* getHint() { return &state_.hint; }
  const HandTrackerHandHint* getHint() const { return &state_.hint; }

 private:
  // The initial values are those of a hand that has been reset.
  struct State {
    uint32_t id = 0;

    // Normalised to the image.
    float centreX = 0.0f;  // where the grid is
    float centreY = 0.0f;
    float reportedX = 0.0f;  // the smoothed centre that the game sees
    float reportedY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float seedWidth = 0.0f;
    float seedHeight = 0.0f;

    float confidence = 1.0f;
    float depth = 0.0f;
    float referenceDepth = 0.0f;  // the first depth that the hand had
    float depthCoverage = 0.0f;

    int32_t age = 0;
    int32_t weakFrames = 0;    // in a row
    int32_t stillFrames = -1;  // in a row, less one
    int32_t movingFrames = 0;  // in all
    bool still = true;

    // In pixels.
    float seedWindowWidth = 0.0f;
    float seedWindowHeight = 0.0f;
    float windowWidth = 0.0f;
    float windowHeight = 0.0f;
    float stepX = 1.0f;
    float stepY = 1.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;

    // In grid steps.
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t sampleCount = 0;
    int32_t searchExtentX = 0;
    int32_t searchExtentY = 5;
    float referenceSpreadX = 0.0f;
    float referenceSpreadY = 0.0f;
    float spreadX = 0.0f;  // the standard deviation of the likelihood
    float spreadY = 0.0f;

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    Colour referenceColour;
    HandTrackerHandHint hint = {};
  };

  float* likelihood_ = nullptr;      // the long-term belief that a sample is on the hand
  float* cueLikelihood_ = nullptr;   // the evidence of the last frame in which the hand moved
  float* colourWeight_ = nullptr;    // this frame's colour evidence, times the prior
  uint8_t* previousLuma_ = nullptr;  // the last frame, sampled where the grid is now
  float* prior_ = nullptr;           // applies to the next update only
  float* depthSamples_ = nullptr;    // 0 or less where there is no depth
  int32_t sampleCapacity_ = 0;
  State state_;
};

#pragma pack(pop)

static_assert(sizeof(HandTrack) == kTrackBytes && alignof(HandTrack) == kWorkAlignment);

}  // namespace qev::hand

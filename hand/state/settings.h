// Everything that tunes the tracker. Speeds are in grid steps per frame.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "numeric.h"
#include "qev/hand/hand_tracker.h"
#include "state/pixel_sampler.h"

namespace qev::hand {

inline constexpr int32_t kSamplesPerHand = 1200;

inline constexpr HandTrackerFrameParam kDefaultFrameParam = {
    .maxOverlap = 0.0f,
    .confidenceThreshold = 0.5f,
    .motionThreshold = 0.25f,
    .keepFrames = 120,
    .windowScale = 1.1f,
};

// Where a hand's scale comes from. Any other value leaves the scale alone.
enum class SizeMode : int32_t { kFromDepth, kFromSpread };

// Which hands go at the start of a frame. "Long" is for at least `keepFrames` frames.
enum class PruneMode : int32_t { kOff, kKeepAll, kLongWeak, kWeakOrLongStill, kLongWeakAndStill };

// Which of two overlapping hands goes.
enum class SuppressionMode : int32_t { kNeither, kYounger, kLessConfident, kBoth };

// The kinds of evidence, as indices into a PerCue.
inline constexpr uint32_t kColourCue = 0;
inline constexpr uint32_t kMagnitudeCue = 1;
inline constexpr uint32_t kDirectionCue = 2;
inline constexpr uint32_t kDepthCue = 3;
inline constexpr uint32_t kCueCount = 4;

template <typename T>
using PerCue = std::array<T, kCueCount>;

// A cue's weight as a trapezoid over the hand's speed. A ramp whose speeds are 0 is absent.
struct CueRecord {
  float weight = 0.0f;
  float rampUpStart = 0.0f;
  float rampUpEnd = 0.0f;
  float rampDownStart = 0.0f;
  float rampDownEnd = 0.0f;
};

// Over these speeds the smoothing factor falls from 1 to `minSmoothing` and rises back to 1.
struct SmoothingSpeeds {
  float fallStart = 0.0f;
  float fallEnd = 0.0f;
  float riseStart = 0.0f;
  float riseEnd = 0.0f;
};

// The settings that every frame applies afresh.
struct FrameSettings {
  static FrameSettings from(const HandTrackerFrameParam& param);

  float maxOverlap;
  float confidenceThreshold;
  float motionThreshold;
  int32_t keepFrames;
  float windowScale;
  float motionFloor;
  float searchExtentFactor;
  float updateRate;
  bool adaptSize;
};

#pragma pack(push, 4)

// No setter fails: each brings its value into range.
class HandTrackerSettings {
 public:
  HandTrackerSettings() = default;
  HandTrackerSettings(const HandTrackerSettings&) = default;
  HandTrackerSettings& operator=(const HandTrackerSettings&) = default;
  virtual ~HandTrackerSettings() = default;

  // The memory is the game's. Without this the virtual destructor would import the heap.
  static void operator delete(void*) {}

  // The tuning that the library ships with, including the default frame parameters.
  void applyInitialSettings();
  void applyFrameSettings(const FrameSettings& frame);

  void getSettings(HandTrackerSettings* destination) const { *destination = *this; }
  void setSettings(const HandTrackerSettings& source) { *this = source; }

  int32_t getSamplesPerHand() const { return samplesPerHand_; }
  void setSamplesPerHand(int32_t value) { samplesPerHand_ = std::max(value, 0); }

  PixelFormat getPixelFormat() const { return pixelFormat_; }
  void setPixelFormat(PixelFormat value) {
    pixelFormat_ = knownOrFirst(value, PixelFormat::kPlanar420);
  }

  float getWindowScale() const { return windowScale_; }
  void setWindowScale(float value) { windowScale_ = positiveOrOne(value); }

  int32_t getImageWidth() const { return imageWidth_; }
  void setImageWidth(int32_t value) { imageWidth_ = std::max(value, 0); }

  int32_t getImageHeight() const { return imageHeight_; }
  void setImageHeight(int32_t value) { imageHeight_ = std::max(value, 0); }

  float getUpdateRate() const { return updateRate_; }
  void setUpdateRate(float value) { updateRate_ = positiveOrOne(std::min(value, 1.0f)); }

  float getSearchExtentFactor() const { return searchExtentFactor_; }
  void setSearchExtentFactor(float value) { searchExtentFactor_ = positiveOrOne(value); }

  int32_t getMaxLumaDifference() const { return maxLumaDifference_; }
  void setMaxLumaDifference(int32_t value) { maxLumaDifference_ = lumaLimit(value); }

  float getMaxGradient() const { return maxGradient_; }
  void setMaxGradient(float value) { maxGradient_ = lumaLimit(value); }

  float getVisibilityThreshold() const { return visibilityThreshold_; }
  void setVisibilityThreshold(float value) { visibilityThreshold_ = clampTo(value, 0.0f, 1.0f); }

  float getMotionFloor() const { return motionFloor_; }
  void setMotionFloor(float value) { motionFloor_ = atLeast(value, 0.0f); }

  bool getAdaptSize() const { return adaptSize_; }
  void setAdaptSize(bool value) { adaptSize_ = value; }

  bool getAdaptWindow() const { return adaptWindow_; }
  void setAdaptWindow(bool value) { adaptWindow_ = value; }

  float getSpreadLow() const { return spreadLow_; }
  void setSpreadLow(float value) { spreadLow_ = clampTo(value, 0.0f, 1.0f); }

  float getSpreadHigh() const { return spreadHigh_; }
  void setSpreadHigh(float value) { spreadHigh_ = atLeast(value, 1.0f); }

  int32_t getSettleFrames() const { return settleFrames_; }
  void setSettleFrames(int32_t value) { settleFrames_ = std::max(value, 0); }

  SizeMode getSizeMode() const { return sizeMode_; }
  void setSizeMode(SizeMode value) { sizeMode_ = value; }

  float getColourContrast() const { return colourContrast_; }
  void setColourContrast(float value) { colourContrast_ = clampTo(value, 0.0f, 1.0f); }

  float getChromaWeight() const { return chromaWeight_; }
  void setChromaWeight(float value) { chromaWeight_ = atLeast(value, 0.0f); }

  float getMagnitudeFloor() const { return magnitudeFloor_; }
  void setMagnitudeFloor(float value) { magnitudeFloor_ = value; }

  float getExtentScale() const { return extentScale_; }
  void setExtentScale(float value) { extentScale_ = value; }

  float getMaxAngle() const { return maxAngle_; }
  void setMaxAngle(float value) { maxAngle_ = clampTo(value, 0.0f, 180.0f); }

  // An unknown cue reads as the colour cue and is not stored.
  const CueRecord& getCue(uint32_t index) const;
  void setCue(uint32_t index, const CueRecord& record);

  float getMinSmoothing() const { return minSmoothing_; }
  void setMinSmoothing(float value) { minSmoothing_ = clampTo(value, 0.0f, 1.0f); }

  const SmoothingSpeeds& getSmoothingSpeeds() const { return smoothingSpeeds_; }
  void setSmoothingSpeeds(const SmoothingSpeeds& speeds);

  float getConfidenceThreshold() const { return confidenceThreshold_; }
  void setConfidenceThreshold(float value) { confidenceThreshold_ = clampTo(value, 0.0f, 1.0f); }

  float getStillThreshold() const { return stillThreshold_; }
  void setStillThreshold(float value) { stillThreshold_ = atLeast(value, 0.0f); }

  int32_t getKeepFrames() const { return keepFrames_; }
  void setKeepFrames(int32_t value) { keepFrames_ = std::max(value, -1); }

  PruneMode getPruneMode() const { return pruneMode_; }
  void setPruneMode(PruneMode value) {
    pruneMode_ = knownOrFirst(value, PruneMode::kLongWeakAndStill);
  }

  int32_t getMaxHands() const { return maxHands_; }
  void setMaxHands(int32_t value) { maxHands_ = std::max(value, 0); }

  float getMaxOverlap() const { return maxOverlap_; }
  void setMaxOverlap(float value) { maxOverlap_ = clampTo(value, 0.0f, 1.0f); }

  SuppressionMode getSuppressionMode() const { return suppressionMode_; }
  void setSuppressionMode(SuppressionMode value) {
    suppressionMode_ = knownOrFirst(value, SuppressionMode::kBoth);
  }

  float getFieldOfViewX() const { return fieldOfViewX_; }
  void setFieldOfViewX(float value) { fieldOfViewX_ = value; }

  float getFieldOfViewY() const { return fieldOfViewY_; }
  void setFieldOfViewY(float value) { fieldOfViewY_ = value; }

 private:
  static float positiveOrOne(float value) { return value > 0.0f ? value : 1.0f; }

  // A limit that is not within the range of a luma byte is no limit.
  template <typename Number>
  static Number lumaLimit(Number value) {
    return value > 0 && value <= UINT8_MAX ? value : UINT8_MAX;
  }

  template <typename Enum>
  static Enum knownOrFirst(Enum value, Enum last) {
    return value >= Enum{} && value <= last ? value : Enum{};
  }

  int32_t samplesPerHand_ = 0;
  PixelFormat pixelFormat_ = PixelFormat::kPacked444;
  float windowScale_ = 1.1f;  // window size over seed size
  int32_t imageWidth_ = 0;
  int32_t imageHeight_ = 0;
  float updateRate_ = 0.1f;            // how fast the likelihood follows new evidence
  float searchExtentFactor_ = 0.35f;   // motion search extent over grid size
  int32_t maxLumaDifference_ = 5;      // caps the weight of a change between frames
  float maxGradient_ = 5.0f;           // caps the weight of a spatial gradient
  float visibilityThreshold_ = 0.75f;  // visible share of the window at confidence 0
  float motionFloor_ = 0.1f;           // a slower sample counts as not moving
  bool adaptSize_ = false;             // whether the size follows the scale
  bool adaptWindow_ = false;           // whether the window follows the scale
  float spreadLow_ = 0.2f;             // confidence is 0 at this multiple of the reference spread
  float spreadHigh_ = 3.0f;            // and at this one
  int32_t settleFrames_ = 15;          // see referenceFrameCount
  SizeMode sizeMode_ = SizeMode::kFromDepth;
  float colourContrast_ = 0.8f;  // the weight that a background colour loses
  float chromaWeight_ = 0.5f;    // of chroma against luma in colour distances
  float magnitudeFloor_ = 1.0f;  // least motion that the magnitude cue sees
  float extentScale_ = 1.0f;     // of the search extents in the magnitude cue
  float maxAngle_ = 15.0f;       // degrees; the direction cue is 0 beyond
  PerCue<CueRecord> cues_;
  float minSmoothing_ = 1.0f;  // 1 turns smoothing off
  SmoothingSpeeds smoothingSpeeds_;
  float confidenceThreshold_ = 0.5f;  // a hand below it is weak
  float stillThreshold_ = 0.1f;       // a slower hand is still
  int32_t keepFrames_ = 120;          // the frame limit of the prune mode
  PruneMode pruneMode_ = PruneMode::kWeakOrLongStill;
  int32_t maxHands_ = 1;
  float maxOverlap_ = 0.0f;
  SuppressionMode suppressionMode_ = SuppressionMode::kLessConfident;
  float fieldOfViewX_ = 0.0f;  // radians
  float fieldOfViewY_ = 0.0f;
};

#pragma pack(pop)

}  // namespace qev::hand

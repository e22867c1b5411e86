#pragma once

#include <cstdint>
#include <optional>

#include "classifiers/pix_dif_cascade_tree.h"
#include "part_check/part_checker.h"
#include "parts/part_detector_base.h"
#include "parts/part_model.h"
#include "scanner/window_scanner.h"

namespace qev::face {

// Runs each part's cascade over its own region of the face window, and takes the best hit. Fails
// with kOutOfRange if no record covers the pose, or as the scanner does.
class PartDetector : public PartDetectorBase {
 public:
  PartDetector() { setSteps(1, 1); }

  // Whatever more is attached makes room for more hits.
  static uint64_t workSizeFor(int32_t width, int32_t height, const PartModel& model);
  uint64_t workSize(int32_t width, int32_t height) const override;

  void setModel(const PartModel& model);
  void setSteps(int32_t stepX, int32_t stepY) {
    scanner_.setGrid({.stepX = stepX, .stepY = stepY});
  }
  void setChecker(const PartChecker* checker) { checker_ = checker; }

 protected:
  // How much two hits must overlap to count as the same point.
  static constexpr float kMergeOverlap = 0.744f;

  PartWindow windowRect(const FaceInfo& face) const override;
  EngineResult detectInWindow(const ConstPlane& window, const PartWindow& rect,
                              PartResultList& results) override;
  PartVerdict verifyParts(const FaceInfo& face, PartResultList& results) override;
  virtual EngineResult scanParts(const ConstPlane& window, const PartWindow& rect,
                                 PartResultList& results);

  // Turns the hits of one record into results; false if it had nothing to report.
  virtual bool collectPart(const PartRecord& record, HitList& candidates, PartResultList& results);

  // Empty if the point is outside the record's bounds.
  std::optional<PartResult> resultOf(const PartRecord& record, const ScanHit& hit) const;
  void removeWeakResults(PartResultList& results) const;

  const PartChecker* checker_ = nullptr;

 private:
  EngineResult scanPart(const PartRecord& record, const ConstPlane& window, HitList& hits);

  const PartModel* model_ = nullptr;
  WindowScanner scanner_;
  PixDifCascadeTree cascade_;
  float minimumScore_ = 0;
};

// Where two neighbouring ranges of yaw both hold the face, their records have each found the part.
// Makes one result of each such pair. Points are in fractions of the window.
void blendPoseRanges(const PartModel& model, float yaw, PartResultList& results);

}  // namespace qev::face

#pragma once

#include <cstdint>

#include "classifiers/pix_dif_cascade_tree.h"
#include "detector/face_candidate.h"
#include "detector/face_model.h"
#include "detector/local_search.h"
#include "frame/engine_result.h"
#include "frame/work_arena.h"
#include "image/plane.h"
#include "scanner/window_scanner.h"

namespace qev::face {

enum class StabilizeMode : uint32_t { kNone, kRemoveOverlap, kMergeOverlap, kLocalSearch };

// To and from the names that the model tools use.
StabilizeMode convertStabilizeMode(const char* name);
const char* convertStabilizeMode(StabilizeMode mode);

inline constexpr float kDefaultScaleFactor = 0.841f;
inline constexpr float kDefaultExpansion = 1.5f;

struct DetectorSettings {
  ScanGrid grid;
  float startScale = 1;
  float scaleFactor = kDefaultScaleFactor;
  float endScale = 0;
  float scoreThreshold = 0.3f;
  float expandX = kDefaultExpansion;  // for `detectAroundFaces`
  float expandY = kDefaultExpansion;
  StabilizeMode stabilizationMode = StabilizeMode::kLocalSearch;
};

// Scans for windows that match the model, and stabilises them into one candidate for each face.
// Each detection appends to an empty list, best first, and fails with kNoModel or the arena's
// results.
class FaceDetector {
 public:
  static uint64_t workSize(int32_t width, int32_t height, const FaceModel& model);

  explicit FaceDetector(const DetectorSettings& settings = {});
  FaceDetector(const FaceDetector&) = delete;
  FaceDetector& operator=(const FaceDetector&) = delete;

  void setModel(const FaceModel* model);

  // Whatever the scanner does not need holds hits.
  bool attachWork(int32_t size, uint8_t* buffer) { return arena_.attach(size, buffer); }
  void detachWork() { arena_.reset(); }

  EngineResult detect(const ConstPlane& image, CandidateList& candidates);

  // Scans from the largest faces to the smallest, and stops soon after it has `capacity` of them.
  EngineResult detectLargestFirst(const ConstPlane& image, CandidateList& candidates,
                                  int32_t capacity);

  EngineResult detectAroundFaces(const ConstPlane& image, const CandidateList& previous,
                                 CandidateList& candidates);
  EngineResult detectAroundFaces(const ConstPlane& image, const FaceCandidate& previous,
                                 CandidateList& candidates);

 private:
  template <typename Search>
  EngineResult run(const ConstPlane& image, StabilizeMode mode, CandidateList& candidates,
                   Search search);
  template <typename Faces>
  EngineResult redetect(const ConstPlane& image, const Faces& previous, CandidateList& candidates);

  EngineResult scan(const ScanPlan& plan, CandidateList& candidates);
  EngineResult scanLargestFirst(CandidateList& candidates, int32_t capacity);
  EngineResult searchAround(const Rect& box, const LocalSearchSettings& settings,
                            CandidateList& found);

  void stabilize(StabilizeMode mode, CandidateList& candidates);
  void refineByLocalSearch(CandidateList& candidates);
  void calibrate(CandidateList& candidates) const;
  void adjustBoxes(CandidateList& candidates) const;

  const FaceModel* model_ = nullptr;
  WindowScanner scanner_;
  PixDifCascadeTree tree_;
  DetectorSettings settings_;
  ConstPlane image_;  // of the running detection
  WorkArena arena_;
};

}  // namespace qev::face

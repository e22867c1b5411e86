/*
 * Finds faces by scanning an image at several scales and reduces the many hits on each face to one
 * calibrated candidate. The public detections differ only in the search they hand to `run`, which
 * lends the scanner its memory, runs the search, then stabilises, calibrates and resizes what was
 * found. Hits live in whatever the arena has left after the scanner's block, and are turned into
 * candidates after each scan. Model and work memory must be set before a detection.
 */
#include "detector/face_detector.h"

#include <span>

#include "detector/face_views.h"
#include "frame/name_table.h"
#include "frame/numeric.h"

namespace qev::face {
namespace {

// The least room for hits that `workSize` asks for. A larger buffer gives more, as `HitStore`
// takes all that remains.
constexpr uint64_t kHitPoolSize = 256 * HitPool::kNodeSize;
constexpr float kSameFaceOverlap = 0.37f;
constexpr float kMergeOverlap = 0.4f;
constexpr float kPercent = 100;
constexpr Rect kWholeImage = {0, 0, 1, 1};

// Spelt as the model tools spell them.
constexpr const char* kModeNames[] = {"STABLIZE_NONE", "STABLIZE_REMOVE_OVERLAP",
                                      "STABLIZE_MERGE_OVERLAP", "STABLIZE_LOCAL_SEARCH"};
// The names stand in the order of `StabilizeMode`, because a position in the table is cast to the
// mode and back.
constexpr NameTable kModeTable = {kModeNames};

uint64_t scannerWorkSize(int32_t width, int32_t height, const FaceModel& model) {
  return WindowScanner::workSize(width, height, model.tree.windowWidth,
                                 model.tree.featurePlanes != 0);
}

// An empty hit list that has the rest of an arena for its pool.
struct HitStore {
  explicit HitStore(WorkArena& arena) : block(arena, arena.remaining()) {}

  // The order of these members matters: the pool is built on the block's bytes, and the list on
  // the pool.
  ArenaBlock block;
  HitPool pool{block.bytes()};
  HitList hits{pool};
};

// `region` is the part of the image that was scanned.
void moveHitsToCandidates(HitList& hits, const Rect& region, CandidateList& candidates) {
  for (const ScanHit& hit : hits) {
    // Hits are in fractions of the region. With a region that starts at 0.5 and is 0.25 wide, a
    // hit at 0.4 that is 0.2 wide lands at 0.6 and is 0.05 wide.
    const Rect box = {region.x + region.width * hit.box.x, region.y + region.height * hit.box.y,
                      region.width * hit.box.width, region.height * hit.box.height};
    // The raw score also serves as the first `score`, which is what merging weighs by until
    // `calibrate` replaces it.
    candidates.append({box, hit.score, hit.label, hit.count, anglesOfView(hit.label),
                       static_cast<float>(hit.score)});
  }
  // `scanLargestFirst` uses one list for all its scales, so hits left here would be converted
  // again after the next one.
  hits.clear();
}

void keepBestOfEachFace(CandidateList& candidates) {
  // Sorting comes first because the removal keeps the earlier of two candidates, which is then the
  // one with the better raw score.
  candidates.sortDescending(&FaceCandidate::rawScore);
  removeOverlappingCandidates(candidates, kSameFaceOverlap);
}

void mergeWindowsOfEachFace(CandidateList& candidates) {
  // A copy from before the thinning, so that windows dropped by the next step still count towards
  // the mean of their face.
  CandidateList windows(candidates.pool());
  windows.appendAll(candidates);
  keepBestOfEachFace(candidates);
  mergeCandidateGroups(candidates, windows, kMergeOverlap);
  // Averaging moves boxes and can raise raw scores, so both the order and the overlaps have to be
  // settled again.
  keepBestOfEachFace(candidates);
}

// The scales of a full scan, from the smallest up. The steps are counted because multiplying back
// up does not land exactly on the start scale, which must be scanned once and only once.
class RisingScales {
 public:
  RisingScales(const DetectorSettings& settings, const ConstPlane& image,
               const StrongClassifier& classifier)
      : startScale_(settings.startScale), scale_(settings.startScale) {
    // Walks down to the smallest scale and counts the steps. With a factor of 0.841 and a window
    // of 80 pixels on a square image of 100, the first step gives 84 and is taken, the second
    // gives 70 and is not, so the scan starts at 0.841 with one step left. The end scale is tested
    // before each step, so the last one may go below it. The factor must be less than 1 for the
    // loop to end.
    while (scale_ > settings.endScale) {
      const float next = scale_ * settings.scaleFactor;
      if (truncateToInt(double{next} * image.width) < classifier.windowWidth() ||
          truncateToInt(double{next} * image.height) < classifier.windowHeight()) {
        break;
      }
      scale_ = next;
      ++stepsLeft_;
    }
    // Without steps the factor is not divided by, so a factor of 0 does no harm here.
    growth_ = stepsLeft_ > 0 ? 1 / settings.scaleFactor : 1;
  }

  float current() const { return scale_; }

  // False after the start scale.
  bool advance() {
    if (stepsLeft_ == 0) {
      return false;
    }
    scale_ *= growth_;
    // The last step, or one that rounding carries too far, lands on the exact start scale and ends
    // the count.
    if (--stepsLeft_ == 0 || scale_ >= startScale_) {
      scale_ = startScale_;
      stepsLeft_ = 0;
    }
    return true;
  }

 private:
  float startScale_;
  float scale_;
  float growth_;
  int32_t stepsLeft_ = 0;
};

}  // namespace

StabilizeMode convertStabilizeMode(const char* name) {
  return static_cast<StabilizeMode>(kModeTable.valueOf(name));
}

const char* convertStabilizeMode(StabilizeMode mode) {
  return kModeTable.nameOf(static_cast<uint32_t>(mode));
}

uint64_t FaceDetector::workSize(int32_t width, int32_t height, const FaceModel& model) {
  return scannerWorkSize(width, height, model) + kHitPoolSize;
}

FaceDetector::FaceDetector(const DetectorSettings& settings) : settings_(settings) {
  // The scanner is given the address of a member, so the detector must not move; its copying is
  // deleted. A later `setModel` changes the tree behind that same address.
  scanner_.setClassifier(&tree_);
}

void FaceDetector::setModel(const FaceModel* model) {
  // Only the pointer is kept, so the model must outlive its use here. Null makes the next
  // detection return kNoModel.
  model_ = model;
  tree_.setModel(model != nullptr ? &model->tree : nullptr);
}

// What all detections share. `search` fills the list with raw candidates.
template <typename Search>
EngineResult FaceDetector::run(const ConstPlane& image, StabilizeMode mode,
                               CandidateList& candidates, Search search) {
  if (model_ == nullptr) {
    return EngineResult::kNoModel;
  }
  EngineResult result = arena_.check(workSize(image.width, image.height, *model_));
  if (result != EngineResult::kOk) {
    return result;
  }
  // Taken before the search starts, since a `HitStore` leaves nothing for anyone after it.
  const ArenaBlock scannerBlock(arena_, scannerWorkSize(image.width, image.height, *model_));
  scanner_.attachWork(scannerBlock.size(), scannerBlock.data());
  // Kept for the local searches, which run both as a search and inside `stabilize`.
  image_ = image;
  result = search();
  // After a failure the list may still hold raw candidates from the scans that succeeded.
  if (result == EngineResult::kOk) {
    // The order is fixed: stabilising needs raw scores as weights and boxes as the scanner saw
    // them, calibration overwrites the scores, and resizing changes the boxes.
    stabilize(mode, candidates);
    calibrate(candidates);
    adjustBoxes(candidates);
  }
  scanner_.detachWork();
  return result;
}

// Searches around each earlier face and collects everything in one list, so neighbours that find
// the same face twice are resolved by the stabilising that follows, unless the mode is kNone. The
// first failing search ends the detection.
template <typename Faces>
EngineResult FaceDetector::redetect(const ConstPlane& image, const Faces& previous,
                                    CandidateList& candidates) {
  // These candidates come from a local search already.
  const StabilizeMode mode = settings_.stabilizationMode == StabilizeMode::kLocalSearch
                                 ? StabilizeMode::kMergeOverlap
                                 : settings_.stabilizationMode;
  const LocalSearchSettings search = {settings_.grid, settings_.scaleFactor, settings_.expandX,
                                      settings_.expandY};
  return run(image, mode, candidates, [&] {
    for (const FaceCandidate& face : previous) {
      const EngineResult result = searchAround(face.box, search, candidates);
      if (result != EngineResult::kOk) {
        return result;
      }
    }
    return EngineResult::kOk;
  });
}

EngineResult FaceDetector::detect(const ConstPlane& image, CandidateList& candidates) {
  const ScanPlan plan = {image, kWholeImage, settings_.grid, settings_.startScale,
                         settings_.endScale};
  return run(image, settings_.stabilizationMode, candidates,
             [&] { return scan(plan, candidates); });
}

EngineResult FaceDetector::detectLargestFirst(const ConstPlane& image, CandidateList& candidates,
                                              int32_t capacity) {
  return run(image, settings_.stabilizationMode, candidates,
             [&] { return scanLargestFirst(candidates, capacity); });
}

EngineResult FaceDetector::detectAroundFaces(const ConstPlane& image, const CandidateList& previous,
                                             CandidateList& candidates) {
  return redetect(image, previous, candidates);
}

EngineResult FaceDetector::detectAroundFaces(const ConstPlane& image, const FaceCandidate& previous,
                                             CandidateList& candidates) {
  return redetect(image, std::span(&previous, 1), candidates);
}

EngineResult FaceDetector::scan(const ScanPlan& plan, CandidateList& candidates) {
  HitStore store(arena_);
  // Set for each scan, because a local search brings its own steps and margins.
  scanner_.setGrid(plan.grid);
  EngineResult result = scanner_.prepare(plan.image, plan.smallestScale);
  if (result == EngineResult::kOk) {
    result = scanner_.scanScales(plan.largestScale, settings_.scaleFactor, plan.smallestScale,
                                 store.hits);
  }
  scanner_.finish();
  // Hits of a failed scan are dropped together with the store.
  if (result == EngineResult::kOk) {
    moveHitsToCandidates(store.hits, plan.region, candidates);
  }
  return result;
}

EngineResult FaceDetector::scanLargestFirst(CandidateList& candidates, int32_t capacity) {
  HitStore store(arena_);
  scanner_.setGrid(settings_.grid);
  const EngineResult result = scanner_.prepare(image_, settings_.endScale);
  if (result != EngineResult::kOk) {
    return result;
  }
  // One more scale is scanned after the list is full, since it may match the last face better.
  constexpr int32_t kScalesWithEnoughFaces = 2;
  int32_t scalesWithEnough = 0;
  RisingScales scales(settings_, image_, tree_);
  // Rising scales look for ever smaller faces. With a capacity of 1 and a first face at the third
  // scale, the fourth is still scanned and then the loop stops. The list is not cut to `capacity`,
  // so it can end up longer.
  do {
    scanner_.scanScale(scales.current(), store.hits);
    moveHitsToCandidates(store.hits, kWholeImage, candidates);
    if (!candidates.empty()) {
      // Merged after each scale so that `size` counts faces, not windows. Results of earlier
      // scales take part again with the counts they have gathered.
      mergeWindowsOfEachFace(candidates);
      scalesWithEnough += candidates.size() >= capacity ? 1 : 0;
    }
  } while (scalesWithEnough < kScalesWithEnoughFaces && scales.advance());
  scanner_.finish();
  return EngineResult::kOk;
}

EngineResult FaceDetector::searchAround(const Rect& box, const LocalSearchSettings& settings,
                                        CandidateList& found) {
  const std::optional<ScanPlan> plan = planLocalSearch(image_, box, tree_.windowWidth(), settings);
  // Having nothing to scan is no error, so `redetect` goes on to its next face.
  return plan ? scan(*plan, found) : EngineResult::kOk;
}

void FaceDetector::stabilize(StabilizeMode mode, CandidateList& candidates) {
  switch (mode) {
    case StabilizeMode::kNone:
      break;
    case StabilizeMode::kRemoveOverlap:
      keepBestOfEachFace(candidates);
      break;
    case StabilizeMode::kMergeOverlap:
      mergeWindowsOfEachFace(candidates);
      break;
    case StabilizeMode::kLocalSearch:
      refineByLocalSearch(candidates);
      break;
  }
}

void FaceDetector::refineByLocalSearch(CandidateList& candidates) {
  LocalSearchSettings search = {settings_.grid, settings_.scaleFactor, kDefaultExpansion,
                                kDefaultExpansion};
  search.grid.stepX = 1;
  search.grid.stepY = 1;
  // Thinned first, so that there is one local search for each face instead of one for each window.
  keepBestOfEachFace(candidates);
  for (FaceCandidate& candidate : candidates) {
    CandidateList nearby(candidates.pool());
    searchAround(candidate.box, search, nearby);  // without a result, the candidate stays as it is
    // The candidate itself starts the mean, and what the finer search found around it is added.
    mergeCandidateGroup(candidate, nearby, kMergeOverlap);
  }
  keepBestOfEachFace(candidates);
}

void FaceDetector::calibrate(CandidateList& candidates) const {
  candidates.removeIf([this](FaceCandidate& candidate) {
    // The best raw score of the group is calibrated, not the mean weight. The curve gives a
    // percentage: 85 becomes 0.85 and passes a threshold of 0.3, while 20 becomes 0.2 and is
    // removed.
    candidate.score = model_->curve->map(tree_.normalise(candidate.rawScore)) / kPercent;
    return candidate.score < settings_.scoreThreshold;
  });
}

// Models differ in how much of their window the face fills; reported boxes do not.
void FaceDetector::adjustBoxes(CandidateList& candidates) const {
  if (tree_.referenceSize() <= 0) {
    return;
  }
  const float growth =
      static_cast<float>(tree_.nominalSize()) / static_cast<float>(tree_.referenceSize());
  for (FaceCandidate& candidate : candidates) {
    Rect& box = candidate.box;
    // Half of the growth goes to either side, so the centre stays. With sizes 48 and 40 the growth
    // is 1.2, and a box at 0.5 that is 0.2 wide moves to 0.48 and becomes 0.24 wide. The shift
    // needs the old width, so it comes before the resizing. A box near an edge may end up reaching
    // outside the image.
    box.x -= (growth - 1) * box.width * 0.5f;
    box.y -= (growth - 1) * box.height * 0.5f;
    box.width *= growth;
    box.height *= growth;
  }
}

}  // namespace qev::face

#include "parts/part_detector.h"

#include <algorithm>
#include <cmath>

namespace qev::face {
namespace {

constexpr uint64_t kLeastHitPoolSize = 64 * HitPool::kNodeSize;

// Points this far apart, in fractions of the window, are not averaged: one of them is wrong.
constexpr float kBlendDistance = 0.08f;

uint64_t scannerWorkSize(const PartModel& model) {
  int32_t widestCascade = 0;
  for (const PartRecord& record : model.records()) {
    widestCascade = std::max<int32_t>(widestCascade, record.cascade.tree.windowWidth);
  }
  return WindowScanner::workSize(model.windowWidth, model.windowHeight, widestCascade,
                                 /*featurePlanes=*/true);
}

float fraction(int32_t part, int32_t whole) {
  return static_cast<float>(part) / static_cast<float>(whole);
}

bool isInside(float value, float low, float range) { return value > low && value < low + range; }

// 0 at the lower end of the first blending range that holds `yaw`, 1 at its upper end.
std::optional<float> progressInRange(const PartModel& model, float yaw) {
  const float halfWidth = model.poseHalfWidth;
  for (const float centre : tableOf(model.poseCentres, model.poseCount)) {
    if (isWithin(yaw, centre - halfWidth, centre + halfWidth)) {
      return (yaw - centre + halfWidth) / halfWidth * 0.5f;
    }
  }
  return std::nullopt;
}

// The mean over the two records that found the part.
Point expectedPoint(const PartModel& model, uint32_t partId, float yaw) {
  Point sum = {0, 0};
  for (const PartRecord& record : model.records()) {
    if (record.partId == partId && record.poses.holdsYaw(yaw)) {
      sum = sum + Point{record.pointMinX + record.anchorX * record.pointRangeX,
                        record.pointMinY + record.anchorY * record.pointRangeY};
    }
  }
  return 0.5f * sum;
}

void blendInto(PartResult& later, const PartResult& earlier, float progress, Point expected) {
  float weight = progress;
  if (!(distance(earlier.point, later.point) < kBlendDistance)) {
    weight = distance(earlier.point, expected) < distance(later.point, expected) ? 0.0f : 1.0f;
  }
  later.point = weight * later.point + (1 - weight) * earlier.point;
  later.score = (1 - weight) * earlier.score + weight * later.score;
}

}  // namespace

void blendPoseRanges(const PartModel& model, float yaw, PartResultList& results) {
  const std::optional<float> progress = progressInRange(model, yaw);
  if (!progress) {
    return;
  }
  for (auto earlier = results.begin(); earlier != results.end();) {
    const uint32_t partId = earlier->partId;
    const auto later = std::find_if(std::next(earlier), results.end(),
                                    [partId](const PartResult& r) { return r.partId == partId; });
    if (later == results.end()) {
      ++earlier;
    } else {
      blendInto(*later, *earlier, *progress, expectedPoint(model, partId, yaw));
      earlier = results.erase(earlier);
    }
  }
}

uint64_t PartDetector::workSizeFor(int32_t width, int32_t height, const PartModel& model) {
  return windowWorkSize(width, height, model.windowWidth, model.windowHeight) +
         std::min(scannerWorkSize(model), kMaxWorkSize) + kLeastHitPoolSize;
}

uint64_t PartDetector::workSize(int32_t width, int32_t height) const {
  return model_ != nullptr ? workSizeFor(width, height, *model_)
                           : PartDetectorBase::workSize(width, height);
}

void PartDetector::setModel(const PartModel& model) {
  model_ = &model;
  windowWidth_ = model.windowWidth;
  windowHeight_ = model.windowHeight;
}

PartWindow PartDetector::windowRect(const FaceInfo& face) const {
  PartWindow rect = face;
  if (model_ != nullptr) {
    const Rect& box = face.box;
    rect.box = {box.x + model_->offsetX * box.width, box.y + model_->offsetY * box.height,
                box.width * model_->scaleX, box.height * model_->scaleY};
  }
  return rect;
}

EngineResult PartDetector::detectInWindow(const ConstPlane& window, const PartWindow& rect,
                                          PartResultList& results) {
  const EngineResult status = scanParts(window, rect, results);
  if (status == EngineResult::kOk) {
    blendPoseRanges(*model_, rect.angles.yaw, results);
    removeWeakResults(results);
  }
  return status;
}

PartVerdict PartDetector::verifyParts(const FaceInfo& face, PartResultList& results) {
  if (checker_ == nullptr) {
    return PartVerdict::kUnchecked;
  }
  return checker_->checkResults(face, results) ? PartVerdict::kPlausible
                                               : PartVerdict::kImplausible;
}

EngineResult PartDetector::scanParts(const ConstPlane& window, const PartWindow& rect,
                                     PartResultList& results) {
  if (model_ == nullptr) {
    return EngineResult::kNoModel;
  }
  const ArenaBlock scannerBlock(arena_, scannerWorkSize(*model_));
  const ArenaBlock hitBlock(arena_, arena_.remaining());
  HitPool hitPool(hitBlock.bytes());
  scanner_.attachWork(scannerBlock.size(), scannerBlock.data());

  EngineResult status = EngineResult::kOutOfRange;  // until a record covers the pose
  for (const PartRecord& record : model_->records()) {
    if (!record.poses.holds(rect.angles)) {
      continue;
    }
    HitList candidates(hitPool);
    status = scanPart(record, window, candidates);
    if (status != EngineResult::kOk) {
      break;
    }
    collectPart(record, candidates, results);
  }
  scanner_.detachWork();
  if (status != EngineResult::kOk) {
    results.clear();
  }
  return status;
}

EngineResult PartDetector::scanPart(const PartRecord& record, const ConstPlane& window,
                                    HitList& hits) {
  cascade_.setModel(&record.cascade.tree);
  scanner_.setClassifier(&cascade_);
  EngineResult status =
      scanner_.prepare(record.searchRegion(window), record.lastScale, record.firstScale);
  if (status == EngineResult::kOk) {
    status = scanner_.scanScales(record.firstScale, record.scaleFactor, record.lastScale, hits);
  }
  scanner_.finish();
  return status;
}

bool PartDetector::collectPart(const PartRecord& record, HitList& candidates,
                               PartResultList& results) {
  if (candidates.empty()) {
    return false;
  }
  HitList copies(candidates.pool());
  copies.appendAll(candidates);
  // Sorting would bring the first of the highest to the front, and nothing else is used.
  ScanHit best = *std::ranges::max_element(candidates, {}, &ScanHit::score);
  mergeHitGroup(best, copies, kMergeOverlap);
  const std::optional<PartResult> result = resultOf(record, best);
  if (result) {
    results.append(*result);
  }
  return result.has_value();
}

std::optional<PartResult> PartDetector::resultOf(const PartRecord& record,
                                                 const ScanHit& hit) const {
  const Point inRegion = {record.anchorX * hit.box.width + hit.box.x,
                          record.anchorY * hit.box.height + hit.box.y};
  const Point point = {fraction(record.searchX, windowWidth_) +
                           fraction(record.searchWidth, windowWidth_) * inRegion.x,
                       fraction(record.searchY, windowHeight_) +
                           fraction(record.searchHeight, windowHeight_) * inRegion.y};
  if (!isInside(point.x, record.pointMinX, record.pointRangeX) ||
      !isInside(point.y, record.pointMinY, record.pointRangeY)) {
    return std::nullopt;
  }
  const float score = fraction(hit.score, record.cascade.tree.scoreDivisor);
  const ScoreCurve* curve = record.cascade.curve;
  return PartResult{record.partId, point, curve != nullptr ? curve->map(score) : score};
}

void PartDetector::removeWeakResults(PartResultList& results) const {
  results.removeIf([this](const PartResult& result) { return result.score < minimumScore_; });
}

}  // namespace qev::face

#include "part_check/checked_part_detector.h"

#include <algorithm>

namespace qev::face {
namespace {

constexpr float kDuplicateOverlap = 0.95f;
constexpr int32_t kMaxFailedChecks = 150;

// Where the candidates of a record for any other part go: among the right eye's.
constexpr size_t kOtherPartsList = 0;

class CombinationSearch {
 public:
  // No list is empty.
  CombinationSearch(const PartChecker& checker, const FaceInfo& face, const PartCandidates& lists)
      : checker_(checker), face_(face), lists_(lists) {
    for (int32_t part = 0; part < kMainPartCount; ++part) {
      chosen_[part] = lists[part].front();
      waiting_[part] = std::next(lists[part].begin());
    }
  }

  std::optional<PartCombination> run() {
    if (checkChosen()) {
      return chosen_;
    }
    while (failedChecks_ <= kMaxFailedChecks) {
      const std::optional<int32_t> newcomer = partWithLeastLoss();
      if (!newcomer) {
        break;
      }
      chosen_[*newcomer] = *waiting_[*newcomer];
      if (tryAdmitted(kMainPartCount - 1, *newcomer)) {
        return chosen_;
      }
      ++waiting_[*newcomer];
    }
    return std::nullopt;
  }

 private:
  float lossOf(int32_t part) const { return lists_[part].front().score - waiting_[part]->score; }

  std::optional<int32_t> partWithLeastLoss() const {
    std::optional<int32_t> best;
    for (int32_t part = 0; part < kMainPartCount; ++part) {
      if (waiting_[part] != lists_[part].end() && (!best || lossOf(part) < lossOf(*best))) {
        best = part;
      }
    }
    return best;
  }

  // Goes through the admitted candidates of `part` and those before it, the first changing fastest.
  bool tryAdmitted(int32_t part, int32_t fixedPart) {
    if (part < 0) {
      return checkChosen();
    }
    if (part == fixedPart) {
      return tryAdmitted(part - 1, fixedPart);
    }
    return std::any_of(lists_[part].begin(), waiting_[part], [&](const PartResult& candidate) {
      chosen_[part] = candidate;
      return tryAdmitted(part - 1, fixedPart);
    });
  }

  // A candidate of another part in the right eye's list leaves the right eye out, and a
  // combination without one cannot pass.
  bool checkChosen() {
    const std::optional<MainPoints> points = findMainPoints(chosen_);
    const bool passed = points && checker_.check(face_, *points);
    failedChecks_ += passed ? 0 : 1;
    return passed;
  }

  const PartChecker& checker_;
  const FaceInfo& face_;
  const PartCandidates& lists_;
  std::array<PartResultList::ConstIterator, kMainPartCount> waiting_;  // the first not yet admitted
  PartCombination chosen_ = {};
  int32_t failedChecks_ = 0;
};

}  // namespace

std::optional<PartCombination> searchCombination(const PartChecker& checker, const FaceInfo& face,
                                                 const PartCandidates& candidates) {
  if (std::ranges::any_of(candidates, &PartResultList::empty)) {
    return std::nullopt;
  }
  return CombinationSearch(checker, face, candidates).run();
}

EngineResult CheckedPartDetector::detectInWindow(const ConstPlane& window, const PartWindow& rect,
                                                 PartResultList& results) {
  return scanParts(window, rect, results);
}

bool CheckedPartDetector::collectPart(const PartRecord& record, HitList& hits,
                                      PartResultList& /*results*/) {
  const size_t list = slotOf(kMainPartIds, record.partId).value_or(kOtherPartsList);
  HitList copies(hits.pool());
  copies.appendAll(hits);
  hits.sortDescending(&ScanHit::score);
  mergeHitGroups(hits, copies, kMergeOverlap);
  suppressOverlappingHits(hits, kDuplicateOverlap);
  for (const ScanHit& hit : hits) {
    if (const std::optional<PartResult> candidate = resultOf(record, hit)) {
      candidates_[list].append(*candidate);
    }
  }
  return true;
}

void CheckedPartDetector::toFaceCoordinates(const ConstPlane& image, const FaceInfo& face,
                                            const PartWindow& rect, PartResultList& /*results*/) {
  for (PartResultList& list : candidates_) {
    PartDetector::toFaceCoordinates(image, face, rect, list);
  }
}

PartVerdict CheckedPartDetector::verifyParts(const FaceInfo& face, PartResultList& results) {
  if (checker_ == nullptr) {
    return PartVerdict::kUnchecked;
  }
  const std::optional<PartCombination> found = searchCombination(*checker_, face, candidates_);
  // The results need nodes of the same pool.
  std::ranges::for_each(candidates_, &PartResultList::clear);
  if (!found) {
    return PartVerdict::kImplausible;
  }
  for (const PartResult& result : *found) {
    results.append(result);
  }
  removeWeakResults(results);
  return PartVerdict::kPlausible;
}

}  // namespace qev::face

/*
 * Thins out overlapping candidates and averages those that belong together. Merging reads its
 * windows from a second list, so a candidate can change or be removed while the windows keep their
 * first state. A count of 0 tells the list that a merge has failed.
 */
#include "detector/face_candidate.h"

#include <algorithm>

#include "scanner/overlap.h"

namespace qev::face {
namespace {

// The floor of 1 keeps a low or negative score from making a weight zero or negative.
float weightOf(const FaceCandidate& candidate) {
  return std::max(1.0f, candidate.score) * static_cast<float>(candidate.count);
}

}  // namespace

void removeOverlappingCandidates(CandidateList& candidates, float threshold) {
  removeOverlapping(candidates, threshold);
}

void mergeCandidatePair(FaceCandidate& target, const FaceCandidate& other) {
  // Both weights are taken before `target` changes. Scores 10 and 20 with counts 1 and 3 weigh 10
  // and 60, so the new score is 70 / 4 = 17.5, which weighs 70 again in the next merge.
  const WeightedMean mean = {weightOf(target), weightOf(other), weightOf(target) + weightOf(other)};
  target.box = mean(target.box, other.box);
  target.angles = {mean(target.angles.roll, other.angles.roll),
                   mean(target.angles.pitch, other.angles.pitch),
                   mean(target.angles.yaw, other.angles.yaw)};
  target.rawScore = std::max(target.rawScore, other.rawScore);
  target.count = static_cast<uint16_t>(target.count + other.count);
  target.score = mean.totalWeight / static_cast<float>(target.count);
}

void mergeCandidateGroup(FaceCandidate& target, const CandidateList& copies, float threshold) {
  FaceCandidate merged = target;
  for (const FaceCandidate& copy : copies) {
    // Compared with `target`, not `merged`, so that the group does not drift as the mean moves.
    if (belongsToGroup(target.box, copy.box, threshold)) {
      mergeCandidatePair(merged, copy);
    }
  }
  if (merged.count != 0) {
    target = merged;
  } else {
    target.count = 0;
  }
}

void mergeCandidateGroups(CandidateList& candidates, const CandidateList& copies, float threshold) {
  candidates.removeIf([&](FaceCandidate& candidate) {
    mergeCandidateGroup(candidate, copies, threshold);
    return candidate.count == 0;
  });
}

}  // namespace qev::face

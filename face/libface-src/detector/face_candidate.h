#pragma once

#include <cstdint>

#include "frame/geometry.h"
#include "frame/pooled_list.h"
#include "frame/pose_angles.h"

namespace qev::face {

struct FaceCandidate {
  Rect box;          // fractions of the image
  int32_t rawScore;  // the best of its windows
  uint16_t label;
  uint16_t count;  // of the windows merged into it
  PoseAngles angles;
  float score;  // the mean weight of its windows, until calibration makes it a confidence
};

using CandidatePool = NodePool<FaceCandidate>;
using CandidateList = PooledList<FaceCandidate>;
static_assert(CandidatePool::kNodeSize == 56);

// Of candidates that overlap, the earlier one stays.
void removeOverlappingCandidates(CandidateList& candidates, float threshold);

// Makes `target` the mean of the two, each weighted by its score and its count. Its label stays.
void mergeCandidatePair(FaceCandidate& target, const FaceCandidate& other);

// Merges into `target` the `copies` of similar width that overlap it, its own copy included.
void mergeCandidateGroup(FaceCandidate& target, const CandidateList& copies, float threshold);

// The same for every candidate. One whose count wraps to 0 is removed.
void mergeCandidateGroups(CandidateList& candidates, const CandidateList& copies, float threshold);

}  // namespace qev::face

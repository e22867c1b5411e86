// Whether four main parts make a plausible face at a given pose, by a mixture of Gaussians.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/face_info.h"
#include "frame/unaligned.h"
#include "parts/part_result.h"

namespace qev::face {

inline constexpr int32_t kMaxCheckComponents = 8;
inline constexpr int32_t kPartFeatureCount = 10;

// The payload of a "PART" model of format "CHK1", "CHK2" or "CHK3".
struct CheckModel {
  StoredI32 componentCount;
  StoredI32 dimension;         // how many of the features it uses, from the first
  Link<StoredF32> means;       // a vector for each component
  Link<StoredF32> precisions;  // a matrix for each
  Link<StoredF32> constants;   // the log of each one's weight and normalisation
  StoredF32 threshold;
  uint8_t reserved[4];
};
static_assert(sizeof(CheckModel) == 40 && offsetof(CheckModel, threshold) == 32);

// Returns 0 or FACE_ERROR_INVALID_MODEL.
int32_t prepareCheckModel(const void* blob, const CheckModel** out);

// Three points relative to one eye, the three angles, and how far the eye line is from the roll. A
// face with negative yaw is described by its mirror image, so one model serves both sides.
using PartFeatures = std::array<float, kPartFeatureCount>;
PartFeatures partFeaturesOf(const PoseAngles& angles, const MainPoints& points);

// Points are in fractions of the face box. Where there is no likelihood, it is the lowest float.
class PartChecker {
 public:
  void init(const CheckModel& model);

  bool check(const FaceInfo& face, const MainPoints& points, float* likelihood = nullptr) const;
  bool checkResults(const FaceInfo& face, const PartResultList& results,
                    float* likelihood = nullptr) const;
  float logLikelihood(const PartFeatures& features) const;

 private:
  const CheckModel* model_ = nullptr;
  float threshold_ = 0;
};

}  // namespace qev::face

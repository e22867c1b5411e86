#pragma once

#include "estimators/age_model.h"
#include "estimators/estimator.h"
#include "parts/part_result.h"

namespace qev::face {

class AgeEstimator : public Estimator<AgeModel> {
 public:
  // The label from the last record that covers the pose, which is fitted to the points. kOutOfRange
  // if none does, kInvalidModel if one that does has an unknown align type.
  EngineResult estimate(const LocatedFace& face, AgeLabel* label);

  // The same from detected parts; kMissingPart without all four main ones.
  EngineResult estimate(const ConstPlane& image, const FaceInfo& face, const PartResultList& parts,
                        AgeLabel* label);
};

}  // namespace qev::face

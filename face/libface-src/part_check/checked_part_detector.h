#pragma once

#include <array>
#include <optional>

#include "parts/part_detector.h"

namespace qev::face {

// Both in the order of kMainPartIds. The right eye's list also takes the candidates of any other
// part that the model finds. Candidates come best first.
using PartCandidates = std::array<PartResultList, kMainPartCount>;
using PartCombination = std::array<PartResult, kMainPartCount>;

// The first combination that passes the check. Candidates are let in one at a time, the one that
// gives up the least score first, and the search ends soon after 150 checks.
std::optional<PartCombination> searchCombination(const PartChecker& checker, const FaceInfo& face,
                                                 const PartCandidates& candidates);

// Keeps every candidate for the main parts, and reports four that make a face together, or none.
class CheckedPartDetector final : public PartDetector {
 public:
  explicit CheckedPartDetector(PartResultPool& pool)
      : candidates_{PartResultList(pool), PartResultList(pool), PartResultList(pool),
                    PartResultList(pool)} {}

 private:
  EngineResult detectInWindow(const ConstPlane& window, const PartWindow& rect,
                              PartResultList& results) override;
  bool collectPart(const PartRecord& record, HitList& hits, PartResultList& results) override;
  void toFaceCoordinates(const ConstPlane& image, const FaceInfo& face, const PartWindow& rect,
                         PartResultList& results) override;
  PartVerdict verifyParts(const FaceInfo& face, PartResultList& results) override;

  PartCandidates candidates_;
};

}  // namespace qev::face

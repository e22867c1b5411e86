// The parts that a face can have, and the lists of those that were found.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "frame/face_info.h"
#include "frame/pooled_list.h"
#include "qev/face/parts.h"

namespace qev::face {

inline constexpr uint32_t kRightEyeCentreId = 60;
inline constexpr uint32_t kLeftEyeCentreId = 61;
inline constexpr uint32_t kNoseCentreId = 38;
inline constexpr uint32_t kMouthCentreId = 62;

// Both in the order of their output slots.
inline constexpr std::array<uint32_t, kMainPartCount> kMainPartIds = {
    kRightEyeCentreId, kLeftEyeCentreId, kNoseCentreId, kMouthCentreId};
inline constexpr std::array<uint32_t, kAllPartCount> kAllPartIds = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,
    41, 42, 43, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};

// Empty if the part is not among `ids`.
std::optional<size_t> slotOf(std::span<const uint32_t> ids, uint32_t partId);

// To and from the names that the model tools use. Some parts have a second, descriptive name, which
// is only ever read.
uint32_t convertPartName(const char* name);
const char* convertPartName(uint32_t partId);

struct PartResult {
  uint32_t partId;
  Point point;  // fractions of the detector's window at first, of the face box in the end
  float score;
};

using PartResultPool = NodePool<PartResult>;
using PartResultList = PooledList<PartResult>;
static_assert(PartResultPool::kNodeSize == 32);

// The last result for each main part, placed by its part id. Empty if one is missing.
template <typename Results>
std::optional<MainPoints> findMainPoints(const Results& results) {
  MainPointSlots slots;
  for (const PartResult& result : results) {
    if (const std::optional<size_t> slot = slotOf(kMainPartIds, result.partId)) {
      slots[*slot] = result.point;
    }
  }
  return MainPoints::from(slots);
}

}  // namespace qev::face

// What hits and face candidates share: many windows match one object, and become one.
#pragma once

#include <algorithm>
#include <cmath>

#include "frame/geometry.h"
#include "frame/pooled_list.h"

namespace qev::face {

// Whether the intersection is more than `threshold` of either rectangle.
bool rectsOverlap(const Rect& a, const Rect& b, float threshold);

inline bool similarWidth(const Rect& a, const Rect& b) {
  return std::abs(a.width / b.width - 1) <= 0.5f;
}

inline bool belongsToGroup(const Rect& target, const Rect& other, float threshold) {
  return rectsOverlap(target, other, threshold) && similarWidth(target, other);
}

struct WeightedMean {
  float firstWeight;
  float secondWeight;
  float totalWeight;

  float operator()(float first, float second) const {
    return (firstWeight * first + secondWeight * second) / totalWeight;
  }

  Rect operator()(const Rect& first, const Rect& second) const {
    const WeightedMean& mean = *this;
    return {mean(first.x, second.x), mean(first.y, second.y), mean(first.width, second.width),
            mean(first.height, second.height)};
  }
};

// Removes every entry whose `box` overlaps that of an earlier one that stayed.
template <typename T>
void removeOverlapping(PooledList<T>& list, float threshold) {
  for (auto position = list.begin(); position != list.end();) {
    const bool covered = std::any_of(list.begin(), position, [&](const T& earlier) {
      return rectsOverlap(position->box, earlier.box, threshold);
    });
    position = covered ? list.erase(position) : std::next(position);
  }
}

}  // namespace qev::face

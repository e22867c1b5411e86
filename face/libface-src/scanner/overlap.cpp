/*
 * Tests both axes before it compares the shared area with each rectangle's own area.
 */
#include "scanner/overlap.h"

namespace qev::face {
namespace {

bool intervalsMeet(float startA, float sizeA, float startB, float sizeB) {
  const float distance = startB - startA;
  // Both factors are positive for a real overlap: 0 to 4 against 3 to 5 gives 1 * 5. Ends that
  // touch give 0.
  return (sizeA - distance) * (distance + sizeB) > 0;
}

float sharedLength(float startA, float sizeA, float startB, float sizeB) {
  return std::min(startA + sizeA, startB + sizeB) - std::max(startA, startB);
}

}  // namespace

bool rectsOverlap(const Rect& a, const Rect& b, float threshold) {
  // Rectangles apart on both axes would otherwise multiply two negative lengths into a positive
  // area.
  if (!intervalsMeet(a.x, a.width, b.x, b.width) || !intervalsMeet(a.y, a.height, b.y, b.height)) {
    return false;
  }
  const float shared =
      sharedLength(a.x, a.width, b.x, b.width) * sharedLength(a.y, a.height, b.y, b.height);
  return shared / (a.width * a.height) > threshold || shared / (b.width * b.height) > threshold;
}

}  // namespace qev::face

/*
 * Turns coordinates into an element's index within its micro tile, using the bit order for the
 * tiling and element size, or 0 if there is none.
 */
#include "tiling/element_order.h"

#include "qev/gpu/tilers.h"

namespace qev::gpu {

uint32_t computeMicroTileElementIndex(uint32_t x, uint32_t y, uint32_t z, uint32_t bitsPerElement,
                                      MicroTileMode microTileMode, ArrayMode arrayMode) {
  const uint32_t thickness = getMicroTileThickness(arrayMode);
  const std::optional<BitOrder> order = findBitOrder(microTileMode, bitsPerElement);
  if (!order || (microTileMode == kThickTiling && thickness == 1)) {
    return 0;
  }
  // With a thickness of 4, z = 5 falls in slice 1.
  return toIndex(*order, toTilePlace(x, y, z % thickness));
}

}  // namespace qev::gpu

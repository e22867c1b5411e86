/*
 * Records how tiled surfaces place their elements, and finds the memory behind a surface that is
 * drawn to or sampled. A TiledSurface keeps its offset function in a shared table, under its
 * address and tile mode, for as long as it lives. A Surface looks that function up once, when it
 * is built, and needs none for the linear modes. The table's mutex guards every access.
 */
#include "gpu/drawing/surface.h"

#include <cinttypes>
#include <map>
#include <mutex>
#include <utility>

#include "gpu/fault.h"
#include "gpu/memory.h"
#include "qev/host/kernel.h"
#include "support/immortal.h"

namespace qev::host {
namespace {

struct TiledSurfaces {
  std::mutex mutex;
  // Both parts must match exactly, so an address inside a described surface finds nothing.
  std::map<std::pair<uint64_t, uint32_t>, ElementOffset> byAddressAndMode;
};

}  // namespace

TiledSurface::TiledSurface(uint64_t address, uint32_t tileMode, ElementOffset offsetOf)
    : address_(address), tileMode_(tileMode) {
  TiledSurfaces& surfaces = immortal<TiledSurfaces>();
  const std::lock_guard lock(surfaces.mutex);
  surfaces.byAddressAndMode[{address, tileMode}] = std::move(offsetOf);
}

TiledSurface::~TiledSurface() {
  TiledSurfaces& surfaces = immortal<TiledSurfaces>();
  const std::lock_guard lock(surfaces.mutex);
  surfaces.byAddressAndMode.erase({address_, tileMode_});
}

namespace software_gpu {
namespace {

ElementOffset findTiledOffset(uint64_t address, uint32_t tileMode) {
  constexpr uint32_t kLinearAligned = 8;
  constexpr uint32_t kLinearGeneral = 31;
  if (tileMode == kLinearAligned || tileMode == kLinearGeneral) {
    return {};
  }
  TiledSurfaces& surfaces = immortal<TiledSurfaces>();
  const std::lock_guard lock(surfaces.mutex);
  const auto found = surfaces.byAddressAndMode.find({address, tileMode});
  if (found == surfaces.byAddressAndMode.end()) {
    throwFault(FaultKind::kUnhandledDraw, "no TiledSurface describes tile mode %u at 0x%" PRIx64,
               tileMode, address);
  }
  // A copy made under the lock, so the Surface does not depend on the table afterwards.
  return found->second;
}

}  // namespace

Surface::Surface(uint64_t address, uint32_t tileMode, uint32_t pitch, uint32_t bytesPerElement)
    : pitch_(pitch),
      bytesPerElement_(bytesPerElement),
      tiledOffset_(findTiledOffset(address, tileMode)) {
  std::byte* const first = visibleBytes(address, bytesPerElement).data();
  const std::span<std::byte> mapping = findGpuRange(address);
  // From the surface's first byte to the end of its mapping: an address 0x400 into a mapping of
  // 0x1000 bytes leaves 0xC00.
  memory_ = {first, mapping.data() + mapping.size()};
}

void Surface::rejectElement(uint32_t x, uint32_t y) const {
  throwFault(FaultKind::kBadAccess, "element (%u, %u) of the surface at %p is not GPU-visible", x,
             y, static_cast<void*>(memory_.data()));
}

}  // namespace software_gpu
}  // namespace qev::host

/*
 * Describes one slice of a colour, depth or stencil plane as tiling parameters, and answers the
 * size and offset queries of both kinds of target from that. A small function for each plane
 * supplies what differs, and describeSlice() fills in the rest. The public functions that result
 * are themselves passed to the helpers that measure a plane or locate a slice, so a query and a
 * copy work from the same description. Metadata queries pass the function that computes the
 * metadata in the same way.
 */
#include "addressing/descriptor_layout.h"
#include "addressing/element_shape.h"
#include "addressing/metadata_tiling.h"
#include "addressing/statuses.h"
#include "addressing/tile_tables.h"
#include "qev/gpu/depth_render_target.h"
#include "qev/gpu/metadata.h"
#include "qev/gpu/render_target.h"

namespace qev::gpu {
namespace {

// What the planes of a target do not have in common.
struct Plane {
  DataFormat format;
  SurfaceFlags flags;
  uint32_t log2Fragments;
  uint8_t swizzle;
};

// Textures can read the plane in the alternative tile mode if DCC is off, or if its blocks are
// independent. Either condition alone is not enough.
Plane getColorPlane(const RenderTarget& target) {
  const bool readable =
      !RenderTarget::DccEnable::get(target.words) || hasTextureCompatibleDcc(target);
  return {.format = target.getDataFormat(),
          .flags = target.getUseAltTileMode() && readable ? kSurfaceTextureCompatible : 0,
          .log2Fragments = RenderTarget::Log2Fragments::get(target.words),
          .swizzle = target.getBaseAddressSwizzle()};
}

Plane getZPlane(const DepthRenderTarget& target) {
  return {.format = DataFormat::fromZFormat(target.getZFormat()),
          .flags = kSurfaceDepth | getCompatibilityFlag(toGpuMode(target.getUseAltTileMode())),
          .log2Fragments = DepthRenderTarget::Log2Samples::get(target.words),
          .swizzle = target.getZReadAddressSwizzle()};
}

// This shares the tile mode, pitch and samples of the Z plane but has its own format and address
// swizzle. It carries the stencil flag in place of the depth flag, so computeSurfaceInfo() does
// not apply its extra padding for depth to it.
Plane getStencilPlane(const DepthRenderTarget& target) {
  return {.format = DataFormat::fromStencilFormat(target.getStencilFormat(), ChannelType::kUint),
          .flags = kSurfaceStencil | getCompatibilityFlag(toGpuMode(target.getUseAltTileMode())),
          .log2Fragments = DepthRenderTarget::Log2Samples::get(target.words),
          .swizzle = target.getStencilReadAddressSwizzle()};
}

template <typename Target>
int32_t describeSlice(TilingParameters* out, const Target* target, uint32_t arraySlice,
                      Plane (*getPlane)(const Target&)) {
  // A slice equal to the number of slices is already out of range. On these failures *out is not
  // touched.
  if (out == nullptr || target == nullptr || arraySlice >= target->getNumSlices()) {
    return kInvalidArgument;
  }
  const Plane plane = getPlane(*target);
  *out = {.tileMode = target->getTileMode(),
          .gpuMode = toGpuMode(target->getUseAltTileMode()),
          .width = target->getWidth(),
          .height = target->getHeight(),
          .numFragments = 1u << plane.log2Fragments,
          .basePitch = target->getPitch(),
          .arraySlice = arraySlice,
          .flags = plane.flags,
          .baseSwizzle = plane.swizzle};
  // The element format goes in after the assignment above, which would overwrite it, and before
  // the tile mode is settled for the finished description. A failure to settle leaves *out filled
  // in, so the status must be checked. As the target's pitch is passed as the base pitch, a later
  // layout of level 0 fails if that pitch is not aligned.
  setElementFormat(*out, plane.format);
  return settleTileMode(*out);
}

}  // namespace

int32_t computeRenderTargetTilingParameters(TilingParameters* out, const RenderTarget* target,
                                            uint32_t arraySlice) {
  return describeSlice(out, target, arraySlice, getColorPlane);
}

int32_t computeDepthTilingParameters(TilingParameters* out, const DepthRenderTarget* target,
                                     uint32_t arraySlice) {
  return describeSlice(out, target, arraySlice, getZPlane);
}

int32_t computeStencilTilingParameters(TilingParameters* out, const DepthRenderTarget* target,
                                       uint32_t arraySlice) {
  return describeSlice(out, target, arraySlice, getStencilPlane);
}

PackedSizeAlign RenderTarget::getColorSizeAlign() const {
  return measurePlane(computeRenderTargetTilingParameters, *this);
}

PackedSizeAlign RenderTarget::getCmaskSizeAlign() const {
  // With fast clears off there is nothing to allocate, so the packed size and alignment are 0.
  return FastClear::get(words) ? measureMetadata(computeCmaskInfo, *this) : 0;
}

PackedSizeAlign RenderTarget::getFmaskSizeAlign() const {
  return Compression::get(words) ? measureMetadata(computeFmaskInfo, *this) : 0;
}

PackedSizeAlign RenderTarget::getDccSizeAlign() const {
  uint64_t size = 0;
  uint32_t align = 0;
  // With DCC off the computation is not run at all. A failed one also gives 0, so a caller cannot
  // tell the two apart.
  const bool sized = DccEnable::get(words) && computeDccInfo(&size, &align, this) == kOk;
  return sized ? packSizeAlign(size, align) : 0;
}

uint32_t RenderTarget::getFmaskSliceSize() const {
  // A single sample has no fmask format, so its layout fails.
  return unpackSize(measureMetadata(computeFmaskInfo, viewOneSlice(*this)));
}

uint64_t RenderTarget::getDccSliceSize() const {
  // DccEnable is not tested here either, so a size can come back for a target that has DCC off.
  const RenderTarget oneSlice = viewOneSlice(*this);
  uint64_t size = 0;
  return computeDccInfo(&size, nullptr, &oneSlice) == kOk ? size : 0;
}

int32_t RenderTarget::getSliceOffsetSize(uint64_t* offset, uint64_t* size,
                                         const RenderTarget* target, uint32_t slice) {
  return locateSlice(offset, size, computeRenderTargetTilingParameters, target, slice);
}

// A plane that is not in use has the invalid format, so its layout fails.
PackedSizeAlign DepthRenderTarget::getZSizeAlign() const {
  return measurePlane(computeDepthTilingParameters, *this);
}

PackedSizeAlign DepthRenderTarget::getStencilSizeAlign() const {
  return measurePlane(computeStencilTilingParameters, *this);
}

PackedSizeAlign DepthRenderTarget::getHtileSizeAlign() const {
  return HtileEnable::get(words) ? measureMetadata(computeHtileInfo, *this) : 0;
}

uint32_t DepthRenderTarget::getStencilSliceSize() const {
  // Narrowing to one slice first lets the query for the whole plane give the size of a slice, with
  // its alignment dropped.
  return unpackSize(viewOneSlice(*this).getStencilSizeAlign());
}

uint32_t DepthRenderTarget::getHtileSliceSize() const {
  // This measures the slice whether or not HtileEnable is set, while getHtileSizeAlign() gives 0
  // when it is off.
  return unpackSize(measureMetadata(computeHtileInfo, viewOneSlice(*this)));
}

int32_t DepthRenderTarget::getZSliceOffsetSize(uint64_t* offset, uint64_t* size,
                                               const DepthRenderTarget* target, uint32_t slice) {
  return locateSlice(offset, size, computeDepthTilingParameters, target, slice);
}

int32_t DepthRenderTarget::getStencilSliceOffsetSize(uint64_t* offset, uint64_t* size,
                                                     const DepthRenderTarget* target,
                                                     uint32_t slice) {
  return locateSlice(offset, size, computeStencilTilingParameters, target, slice);
}

}  // namespace qev::gpu

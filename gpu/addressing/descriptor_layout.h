// The steps that textures and both kinds of target share on their way to a layout.

#pragma once

#include <cstdint>

#include "addressing/arithmetic.h"
#include "qev/gpu/size_align.h"
#include "qev/gpu/surface_info.h"

namespace qev::gpu {

// A surface laid out for the enhanced mode always asks for metadata that textures can read.
constexpr SurfaceFlags getCompatibilityFlag(GpuMode gpuMode) {
  return gpuMode == GpuMode::kEnhanced ? kSurfaceTextureCompatible : 0;
}

// Lays the request out and gives it the tile mode that the level really uses.
inline int32_t settleTileMode(TilingParameters& parameters) {
  SurfaceInfo info{};
  const int32_t status = computeSurfaceInfo(&info, &parameters);
  if (status == kOk) {
    parameters.tileMode = info.tileMode;
  }
  return status;
}

// computeRenderTargetTilingParameters() or one of its relatives: it names a plane of a target.
template <typename Target>
using PlaneDescriber = int32_t (*)(TilingParameters* out, const Target* target, uint32_t slice);

template <typename Target>
int32_t layOutSlice(SurfaceInfo& info, PlaneDescriber<Target> describe, const Target* target,
                    uint32_t slice) {
  TilingParameters parameters;
  const int32_t status = describe(&parameters, target, slice);
  return status == kOk ? computeSurfaceInfo(&info, &parameters) : status;
}

template <typename Target>
int32_t locateSlice(uint64_t* offset, uint64_t* size, PlaneDescriber<Target> describe,
                    const Target* target, uint32_t slice) {
  SurfaceInfo info{};
  const int32_t status = layOutSlice(info, describe, target, slice);
  if (status == kOk) {
    storeIfWanted(offset, slice * info.surfaceSize);
    storeIfWanted(size, info.surfaceSize);
  }
  return status;
}

template <typename Target>
PackedSizeAlign measurePlane(PlaneDescriber<Target> describe, const Target& target) {
  SurfaceInfo info{};
  if (layOutSlice(info, describe, &target, 0) != kOk) {
    return 0;
  }
  return packSizeAlign(target.getNumSlices() * info.surfaceSize, info.baseAlign);
}

// computeCmaskInfo() or one of its relatives.
template <typename Target>
using MetadataSizer = int32_t (*)(uint64_t* size, uint32_t* align, uint32_t* pitch,
                                  uint32_t* height, const Target* target);

template <typename Target>
PackedSizeAlign measureMetadata(MetadataSizer<Target> sizer, const Target& target) {
  uint64_t size = 0;
  uint32_t align = 0;
  return sizer(&size, &align, nullptr, nullptr, &target) == kOk ? packSizeAlign(size, align) : 0;
}

template <typename Target>
Target viewOneSlice(Target target) {
  Target::FirstSlice::set(target.words, 0);
  Target::LastSlice::set(target.words, 0);
  return target;
}

}  // namespace qev::gpu

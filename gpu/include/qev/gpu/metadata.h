// The sizes and element addresses of the planes that targets keep beside their pixels:
//
//   cmask   4 bits of clear and compression state for each 8 x 8 tile of a colour target
//   fmask   which fragment each sample of a multisampled colour target uses
//   DCC     one key byte for each 256 bytes of colour, in the enhanced GPU mode
//   htile   32 bits of depth and stencil state for each 8 x 8 tile of a depth target
//
// Nothing here keeps state.

#pragma once

#include <cstdint>

#include "qev/gpu/data_format.h"
#include "qev/gpu/errors.h"
#include "qev/gpu/tile_mode.h"

namespace qev::gpu {

struct DepthRenderTarget;
struct RenderTarget;

// ---- Sizes ----
//
// Each gives the bytes of all slices, the base alignment, and the padded pitch and height in
// pixels. Any output may be null.
//
// SURFACE_ADDRESSING_ERROR_INVALID_ARGUMENT: a null target, or a padded dimension beyond 32 bits.
// SURFACE_ADDRESSING_ERROR_INCONSISTENT_TILING: a cmask or htile of a target that has no pipes.

int32_t computeCmaskInfo(uint64_t* size, uint32_t* align, uint32_t* pitch, uint32_t* height,
                         const RenderTarget* target);
int32_t computeHtileInfo(uint64_t* size, uint32_t* align, uint32_t* pitch, uint32_t* height,
                         const DepthRenderTarget* target);

// The same for 8 pipes, from the pitch and height of the pixels.
int32_t computeCmaskInfoFromSize(uint64_t* size, uint32_t* align, uint32_t* paddedPitch,
                                 uint32_t* paddedHeight, uint32_t pitch, uint32_t height,
                                 uint32_t numSlices, bool isLinear);
int32_t computeHtileInfoFromSize(uint64_t* size, uint32_t* align, uint32_t* paddedPitch,
                                 uint32_t* paddedHeight, uint32_t pitch, uint32_t height,
                                 uint32_t numSlices, bool isLinear);

// These return the status of computeSurfaceInfo(), and write their outputs even when it fails. The
// second lays out for the base GPU mode.
int32_t computeFmaskInfo(uint64_t* size, uint32_t* align, uint32_t* pitch, uint32_t* height,
                         const RenderTarget* target);
int32_t computeFmaskInfoFromSize(uint64_t* size, uint32_t* align, uint32_t* paddedPitch,
                                 uint32_t* paddedHeight, uint32_t width, uint32_t height,
                                 uint32_t numSlices, TileMode tileMode, DataFormat fmaskFormat);

// Only a macro-tiled target has DCC keys; any other is an invalid argument.
int32_t computeDccInfo(uint64_t* size, uint32_t* align, const RenderTarget* target);

// ---- Element addresses ----
//
// `x`, `y` and `pitch` count tiles of 8 x 8 pixels and are not checked. Mind the two argument
// orders. Those that return a status fail only for a null `out`.

// Four bits for 16 pipes, three for any other count.
uint32_t computePipeIndex(uint32_t x, uint32_t y, uint32_t numPipes);

// In nibbles from the start of the slice: bit 0 selects the half of a byte.
uint32_t computeCmaskNibbleAddress(uint32_t x, uint32_t pitch, uint32_t y, bool isLinear,
                                   bool sixteenPipes);
int32_t computeCmaskAddress(uint32_t* out, uint32_t x, uint32_t y, uint32_t pitch,
                            bool isLinear);  // 8 pipes

// The bits of an htile mode; 0 is linear with 8 pipes. Texture-compatible implies 16 pipes.
inline constexpr uint32_t kHtileModeTiled = 0x1;
inline constexpr uint32_t kHtileModeSixteenPipes = 0x2;
inline constexpr uint32_t kHtileModeTextureCompatible = 0x4;

// In dwords from the start of the slice.
uint32_t computeHtileElementIndex(uint32_t x, uint32_t pitch, uint32_t y, uint32_t mode);
uint32_t computeHtileElementIndexForLayout(uint32_t x, uint32_t pitch, uint32_t y, bool isLinear,
                                           bool sixteenPipes);
int32_t computeHtileAddress(uint32_t* out, uint32_t x, uint32_t y, uint32_t pitch,
                            bool isLinear);  // in bytes, 8 pipes

// For 16 pipes: the address of the metadata that covers the byte at `address` of the surface at
// `base`. Each `groupBytes` of the surface have one unit of `unitBytes`, and a micro tile holds
// `repeat` sets of 64 elements of `elementBits`. Gives 0 when `unitBytes` or `groupBytes` is 0, or
// when there are more than 32 bank bits.
uint64_t remapSurfaceAddressToMetadata(uint64_t address, uint64_t base, uint64_t offsetUnits,
                                       uint32_t unitBytes, uint32_t elementBits,
                                       uint32_t groupBytes, uint32_t bankBitsMinusOne,
                                       uint32_t repeat);

}  // namespace qev::gpu

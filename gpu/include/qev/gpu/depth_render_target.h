// DepthRenderTarget is the descriptor of a depth plane, a stencil plane or both: the registers that
// bind them, and their size.
//
//   DepthRenderTargetSpec spec;
//   spec.width = 1920;
//   spec.height = 1080;
//   DepthRenderTarget target;
//   if (target.init(&spec) == kOk) {
//     const PackedSizeAlign needed = target.getZSizeAlign();
//     const uint32_t address256 = allocateOnGpu(unpackSize(needed), unpackAlign(needed)) >> 8;
//     target.setZReadAddress256(address256);
//     target.setZWriteAddress256(address256);
//   }
//
// The stencil plane and the htile (see metadata.h) get memory the same way. The htile address has
// no setter: write HtileAddress. The descriptor owns none of the memory. A builder that fails
// leaves the descriptor undefined.

#pragma once

#include <array>
#include <cstdint>

#include "qev/gpu/bit_field.h"
#include "qev/gpu/configuration.h"
#include "qev/gpu/render_target.h"
#include "qev/gpu/texture.h"

namespace qev::gpu {

struct DepthRenderTargetSpec {
  // The flags. On an enhanced GPU, an htile needs a `minGpuMode` of kEnhanced.
  static constexpr uint32_t kHtile = 0x1;
  // One sample only. With kHtile and kEnhanced, a texture can read the htile, and the tile mode is
  // kDepth2d1024 whatever `tileMode` says.
  static constexpr uint32_t kHtileTextureCompatible = 0x2;

  void init() { *this = {}; }

  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pitch = 0;  // pixels in a row; 0 for the natural pitch
  uint32_t numSlices = 1;
  ZFormat zFormat = ZFormat::k32Float;  // at least one of the two planes must exist
  StencilFormat stencilFormat = StencilFormat::kInvalid;
  TileMode tileMode =  // one of the eight depth modes
      getGpuMode() == GpuMode::kEnhanced ? TileMode::kDepth2d256 : TileMode::kDepth2d64;
  GpuMode minGpuMode = getGpuMode();  // kEnhanced lays out with the alternate tiling fields
  uint32_t log2Samples = 0;
  uint32_t flags = 0;
};
static_assert(sizeof(DepthRenderTargetSpec) == 40);

struct DepthRenderTarget {
  // DB_Z_INFO
  using ZPlaneFormat = BitField<0, 0, 2, ZFormat>;
  using Log2Samples = BitField<0, 2, 2>;
  using ZTileSplit = BitField<0, 13, 3>;
  using ZTileModeIndex = BitField<0, 20, 3, TileMode>;
  using DecompressOnZPlanes = BitField<0, 23, 4>;
  using HtileEnable = BitFlag<0, 29>;
  using ZRangePrecision = BitFlag<0, 31>;  // always set
  // DB_STENCIL_INFO
  using StencilPlaneFormat = BitField<1, 0, 1, StencilFormat>;
  using StencilTileSplit = BitField<1, 13, 3>;
  using StencilTileModeIndex = BitField<1, 20, 3, TileMode>;
  using TileStencilDisable = BitFlag<1, 29>;  // always set

  // In 256-byte units, with the swizzle.
  using ZReadAddress = BitField<2, 0, 32>;         // DB_Z_READ_BASE
  using StencilReadAddress = BitField<3, 0, 32>;   // DB_STENCIL_READ_BASE
  using ZWriteAddress = BitField<4, 0, 32>;        // DB_Z_WRITE_BASE
  using StencilWriteAddress = BitField<5, 0, 32>;  // DB_STENCIL_WRITE_BASE

  // DB_DEPTH_SIZE; a "tile max" counts tiles of 8 x 8 pixels, less one
  using PitchTileMax = BitField<6, 0, 11>;
  using HeightTileMax = BitField<6, 11, 11>;
  // DB_DEPTH_SLICE
  using SliceTileMax = BitField<7, 0, 22>;
  // DB_DEPTH_VIEW
  using FirstSlice = BitField<8, 0, 11>;
  using LastSlice = BitField<8, 13, 11>;
  // DB_HTILE_DATA_BASE, in 256-byte units
  using HtileAddress = BitField<9, 0, 32>;
  // DB_HTILE_SURFACE
  using HtileIsLinear = BitFlag<10, 0>;
  using HtilePreload = BitFlag<10, 3>;  // always set
  using HtileTextureCompatible = BitFlag<10, 17>;
  // DB_DEPTH_INFO
  using Addr5SwizzleMask = BitField<11, 0, 4>;
  using Array = BitField<11, 4, 4, ArrayMode>;
  using Pipes = BitField<11, 8, 5, PipeConfig>;  // kSixteenPipes marks the alternate tiling fields
  using BankWidth = BitField<11, 13, 2>;
  using BankHeight = BitField<11, 15, 2>;
  using MacroTileAspect = BitField<11, 17, 2>;
  using NumBanks = BitField<11, 19, 2>;

  // The size word is no register. It holds the unpadded size in pixels.
  using SizeWord = BitField<12, 0, 32>;
  using Width = BitField<12, 0, 16>;
  using Height = BitField<12, 16, 16>;

  // ---- Builders ----

  // Returns kOk or RESOURCE_DESCRIPTOR_ERROR_INVALID_SPEC. An htile that cannot be sized does not
  // make it fail.
  int32_t init(const DepthRenderTargetSpec* spec);

  // A target that renders into one level of a depth texture (32-bit float or 16-bit unorm), of an
  // 8-bit stencil texture, or of both. They need a depth tile mode. Two textures must agree in all
  // but their format, and so must the tile modes that this level of each really uses.
  // `htileSizeAlign`, unless null, asks for an htile at the texture's metadata address and receives
  // its size. Returns a status of computeSurfaceInfo().
  //
  // The bank fields are those of 8-bit data whatever the format, so they can differ from init()'s.
  // As with a colour target, ask the textures for the sizes and offsets of the slices.
  int32_t initFromTextures(const Texture* depth, const Texture* stencil, uint32_t mipLevel,
                           PackedSizeAlign* htileSizeAlign);

  // Turns the htile on and returns its size. Gives 0 on an enhanced GPU without the alternate
  // tiling fields, and when the plane is not `numSlices` whole slices. `flags` are those of the
  // spec. Texture compatibility raises the alignment only afterwards: ask getHtileSizeAlign().
  PackedSizeAlign setupHtile(uint32_t flags, uint32_t numSlices);

  // ---- Fields ----

  // For both planes, keeping the choice of base or alternate tiling fields.
  void setTileModeFields(TileMode tileMode);
  // For the depth plane and the shared fields, always with the base ones.
  void setZTileModeFields(TileMode tileMode);
  void setStencilTileModeFields(TileMode tileMode);

  ZFormat getZFormat() const { return ZPlaneFormat::get(words); }
  StencilFormat getStencilFormat() const { return StencilPlaneFormat::get(words); }
  TileMode getTileMode() const { return ZTileModeIndex::get(words); }  // lays out both planes
  bool getUseAltTileMode() const { return Pipes::get(words) == PipeConfig::kSixteenPipes; }
  uint32_t getWidth() const { return Width::get(words); }
  uint32_t getHeight() const { return Height::get(words); }
  uint32_t getPitch() const { return (PitchTileMax::get(words) + 1) * 8; }
  uint32_t getNumSlices() const { return LastSlice::get(words) + 1; }  // from slice 0 on

  // ---- Addresses, which keep their swizzle as that of a Texture does ----

  void setZReadAddress256(uint32_t address256);
  uint32_t getZReadAddress256() const;
  void setZReadAddressSwizzle(uint8_t swizzle);
  uint8_t getZReadAddressSwizzle() const;

  void setZWriteAddress256(uint32_t address256);
  uint32_t getZWriteAddress256() const;
  void setZWriteAddressSwizzle(uint8_t swizzle);
  uint8_t getZWriteAddressSwizzle() const;

  void setStencilReadAddress256(uint32_t address256);
  uint32_t getStencilReadAddress256() const;
  void setStencilReadAddressSwizzle(uint8_t swizzle);
  uint8_t getStencilReadAddressSwizzle() const;

  void setStencilWriteAddress256(uint32_t address256);
  uint32_t getStencilWriteAddress256() const;
  void setStencilWriteAddressSwizzle(uint8_t swizzle);
  uint8_t getStencilWriteAddressSwizzle() const;

  // ---- Sizes; 0 on failure ----

  // Of all slices; 0 for a plane that is not in use. Each plane pads the height by itself, so where
  // the stencil plane needs more rows, a depth slice comes out smaller than SliceTileMax says.
  PackedSizeAlign getZSizeAlign() const;
  PackedSizeAlign getStencilSizeAlign() const;
  PackedSizeAlign getHtileSizeAlign() const;

  // Bytes of one slice.
  uint32_t getStencilSliceSize() const;
  uint32_t getHtileSliceSize() const;

  // The bytes of one slice; both outputs are optional. They return a status of
  // computeSurfaceInfo(); a missing plane or a slice beyond the last is an invalid argument.
  static int32_t getZSliceOffsetSize(uint64_t* offset, uint64_t* size,
                                     const DepthRenderTarget* target, uint32_t slice);
  static int32_t getStencilSliceOffsetSize(uint64_t* offset, uint64_t* size,
                                           const DepthRenderTarget* target, uint32_t slice);

  // The byte address of tile (x, y). The row pitch comes from the unpadded width, so in a linear or
  // texture-compatible htile two tiles can share an element. A null pointer is an invalid argument.
  static int32_t computeHtileAddress(uint32_t* out, const DepthRenderTarget* target, uint32_t x,
                                     uint32_t y);

  std::array<uint32_t, 13> words;
};
static_assert(sizeof(DepthRenderTarget) == 52);

// The request that lays out one slice of a plane. They fail as getZSliceOffsetSize() does.
int32_t computeDepthTilingParameters(TilingParameters* out, const DepthRenderTarget* target,
                                     uint32_t arraySlice);
int32_t computeStencilTilingParameters(TilingParameters* out, const DepthRenderTarget* target,
                                       uint32_t arraySlice);

}  // namespace qev::gpu

// RenderTarget is the descriptor of a colour target: the registers of one slot, and its size.
//
//   RenderTargetSpec spec;
//   spec.width = 1920;
//   spec.height = 1080;
//   spec.format = rgba;
//   spec.tileMode = TileMode::kDisplay2d;
//   RenderTarget target;
//   if (target.init(&spec) == kOk) {
//     const PackedSizeAlign needed = target.getColorSizeAlign();
//     target.setBaseAddress256(allocateOnGpu(unpackSize(needed), unpackAlign(needed)) >> 8);
//   }
//
// Metadata planes (see metadata.h) get memory the same way. The cmask and DCC addresses have no
// setter: write CmaskAddress and DccAddress. The descriptor owns none of the memory. A builder that
// fails leaves the descriptor undefined.

#pragma once

#include <array>
#include <cstdint>

#include "qev/gpu/bit_field.h"
#include "qev/gpu/configuration.h"
#include "qev/gpu/texture.h"

namespace qev::gpu {

inline constexpr uint32_t kMaxTargetSlices = 2048;

struct RenderTargetSpec {
  // The flags. On an enhanced GPU, metadata needs a `minGpuMode` of kEnhanced.
  static constexpr uint32_t kCmask = 0x1;
  static constexpr uint32_t kFmask = 0x2;                 // needs kCmask and several samples
  static constexpr uint32_t kDccTextureCompatible = 0x4;  // with kDcc: a texture can read the keys
  static constexpr uint32_t kDcc = 0x10;                  // ignored on a base GPU

  void init() { *this = {}; }

  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pitch = 0;  // pixels in a row, a multiple of 8; 0 for the natural pitch
  uint32_t numSlices = 1;
  DataFormat format = kUnsetFormat;  // see setDataFormat()
  TileMode tileMode = TileMode::kLinearAligned;
  GpuMode minGpuMode = getGpuMode();  // kEnhanced lays out with the alternate tiling fields
  uint32_t log2Samples = 0;           // up to 7
  uint32_t log2Fragments = 0;         // at most `log2Samples`
  uint32_t flags = 0;
};
static_assert(sizeof(RenderTargetSpec) == 40);

struct RenderTarget {
  static constexpr uint32_t kNumRegisters = 14;  // the first words, from CB_COLOR0_BASE on

  // Addresses are in 256-byte units. A "tile max" counts tiles of 8 x 8 pixels, less one.
  using BaseAddress = BitField<0, 0, 32>;  // CB_COLOR0_BASE, with the swizzle
  // CB_COLOR0_PITCH
  using PitchTileMax = BitField<1, 0, 11>;
  using FmaskPitchTileMax = BitField<1, 20, 11>;
  // CB_COLOR0_SLICE
  using SliceTileMax = BitField<2, 0, 22>;
  // CB_COLOR0_VIEW
  using FirstSlice = BitField<3, 0, 11>;
  using LastSlice = BitField<3, 13, 11>;
  // CB_COLOR0_INFO
  using Format = BitField<4, 2, 5, SurfaceFormat>;
  using Number = BitField<4, 8, 3, NumberType>;
  using Swap = BitField<4, 11, 2, ComponentSwap>;
  using FastClear = BitFlag<4, 13>;    // the cmask is in use
  using Compression = BitFlag<4, 14>;  // the fmask is in use
  using BlendClamp = BitFlag<4, 15>;
  using BlendBypass = BitFlag<4, 16>;
  using RoundMode = BitFlag<4, 18>;
  using CmaskIsLinear = BitFlag<4, 19>;  // read by a base GPU
  using FmaskCompressionDisable = BitFlag<4, 26>;
  using FmaskCompressOneFragmentOnly = BitFlag<4, 27>;
  using DccEnable = BitFlag<4, 28>;
  using CmaskAddressType = BitField<4, 29, 2>;  // read by an enhanced GPU: 0 tiled, 1 linear
  using AltTileMode = BitFlag<4, 31>;
  // CB_COLOR0_ATTRIB
  using TileModeIndex = BitField<5, 0, 5, TileMode>;
  using FmaskTileModeIndex = BitField<5, 5, 5, TileMode>;
  using Log2Samples = BitField<5, 12, 3>;
  using Log2Fragments = BitField<5, 15, 2>;
  // CB_COLOR0_DCC_CONTROL; a block has 64 << n bytes
  using DccMaxUncompressedBlock = BitField<6, 2, 2>;
  using DccMaxCompressedBlock = BitField<6, 5, 2>;
  using DccColorTransform = BitFlag<6, 7>;
  using DccIndependentBlocks = BitFlag<6, 9>;

  using CmaskAddress = BitField<7, 0, 32>;        // CB_COLOR0_CMASK
  using CmaskSliceTileMax = BitField<8, 0, 14>;   // CB_COLOR0_CMASK_SLICE, in 128-byte blocks
  using FmaskAddress = BitField<9, 0, 32>;        // CB_COLOR0_FMASK, with the swizzle
  using FmaskSliceTileMax = BitField<10, 0, 22>;  // CB_COLOR0_FMASK_SLICE
  using ClearWord0 = BitField<11, 0, 32>;         // CB_COLOR0_CLEAR_WORD0
  using ClearWord1 = BitField<12, 0, 32>;         // CB_COLOR0_CLEAR_WORD1
  using DccAddress = BitField<13, 0, 32>;         // CB_COLOR0_DCC_BASE

  // The size word is no register. It holds the unpadded size in pixels.
  using SizeWord = BitField<15, 0, 32>;
  using Width = BitField<15, 0, 16>;
  using Height = BitField<15, 16, 16>;

  // ---- Builders ----

  // Returns kOk or RESOURCE_DESCRIPTOR_ERROR_INVALID_SPEC. Metadata that the target cannot have
  // does not make it fail; the plane's size query then gives 0.
  int32_t init(const RenderTargetSpec* spec);

  // A target that renders into one level of a texture, whose padded pitch and height must be
  // multiples of 8. Each output that is not null asks for that plane and receives its size.
  // Returns a status of computeSurfaceInfo().
  //
  // A target does not know that its texture pads to powers of two, so ask the texture, not the
  // target, for the sizes and offsets of the colour slices.
  int32_t initFromTexture(const Texture* texture, uint32_t mipLevel, uint32_t log2Samples,
                          PackedSizeAlign* cmaskSizeAlign, PackedSizeAlign* fmaskSizeAlign);

  // Turn a plane on and return its size, or 0. On an enhanced GPU both need the alternate tiling
  // fields. A thick or 128-bit target has no cmask, and one without a cmask has no fmask.
  PackedSizeAlign setupCmask(uint32_t numSlices);
  PackedSizeAlign setupFmask();

  // ---- Fields ----

  // A target holds the surface formats up to kX24_8_32, except k32_32_32 and the two 10-bit ones as
  // sRGB, if they have a number type and a component swap. Any other is stored as invalid.
  void setDataFormat(DataFormat format);
  DataFormat getDataFormat() const;

  ComponentSwap getComponentSwap() const { return Swap::get(words); }
  TileMode getTileMode() const { return TileModeIndex::get(words); }
  bool getUseAltTileMode() const { return AltTileMode::get(words); }
  uint32_t getWidth() const { return Width::get(words); }
  uint32_t getHeight() const { return Height::get(words); }
  uint32_t getPitch() const { return (PitchTileMax::get(words) + 1) * 8; }
  uint32_t getNumSlices() const { return LastSlice::get(words) + 1; }  // from slice 0 on

  // ---- Addresses, which keep their swizzle as that of a Texture does ----

  void setBaseAddress256(uint32_t address256);
  uint32_t getBaseAddress256() const;
  void setBaseAddressSwizzle(uint8_t swizzle);
  uint8_t getBaseAddressSwizzle() const;

  // The address keeps as many bits as the colour plane has banks; the swizzle, as the fmask has.
  void setFmaskAddress256(uint32_t address256);
  uint32_t getFmaskAddress256() const;
  void setFmaskAddressSwizzle(uint8_t swizzle);
  uint8_t getFmaskAddressSwizzle() const;

  // ---- Sizes; 0 on failure ----

  // Of all slices; 0 for a plane that is not in use. Each slice is laid out by itself, so those of
  // a thick target come out larger than SliceTileMax says.
  PackedSizeAlign getColorSizeAlign() const;
  PackedSizeAlign getCmaskSizeAlign() const;
  PackedSizeAlign getFmaskSizeAlign() const;
  PackedSizeAlign getDccSizeAlign() const;

  // Bytes of one slice, whether or not the plane is in use.
  uint32_t getFmaskSliceSize() const;
  uint64_t getDccSliceSize() const;

  // The bytes of one colour slice; both outputs are optional. Returns a status of
  // computeSurfaceInfo(); a slice beyond the last is an invalid argument.
  static int32_t getSliceOffsetSize(uint64_t* offset, uint64_t* size, const RenderTarget* target,
                                    uint32_t slice);

  // The nibble of tile (x, y). The row pitch comes from the unpadded width, so in a linear cmask
  // two tiles can share a nibble. A null pointer is an invalid argument.
  static int32_t computeCmaskAddress(uint32_t* out, const RenderTarget* target, uint32_t x,
                                     uint32_t y);

  std::array<uint32_t, 16> words;
};
static_assert(sizeof(RenderTarget) == 64);

// The request that lays out one colour slice. Fails as getSliceOffsetSize() does.
int32_t computeRenderTargetTilingParameters(TilingParameters* out, const RenderTarget* target,
                                            uint32_t arraySlice);

}  // namespace qev::gpu

// Texture is the descriptor of an image that GPU programs sample.
//
//   TextureSpec spec;
//   spec.width = 256;
//   spec.height = 256;
//   spec.format = rgba;
//   Texture texture;
//   if (texture.init(&spec) == kOk) {
//     const PackedSizeAlign needed = texture.getSizeAlignPacked();
//     texture.setBaseAddress256(allocateOnGpu(unpackSize(needed), unpackAlign(needed)) >> 8);
//   }
//
// In memory all slices of mip level 0 come first, then all slices of level 1, and so on. The
// descriptor does not own that memory. A builder that fails leaves the descriptor undefined.

#pragma once

#include <array>
#include <cstdint>

#include "qev/gpu/bit_field.h"
#include "qev/gpu/data_format.h"
#include "qev/gpu/size_align.h"
#include "qev/gpu/surface_info.h"

namespace qev::gpu {

struct DepthRenderTarget;
struct RenderTarget;

// Of the width, height and pitch of any texture or target.
inline constexpr uint32_t kMaxSurfaceDimension = 16384;
inline constexpr uint32_t kMaxLog2Samples = 4;

// What the specs start with: no surface format yet, and float channels.
inline constexpr DataFormat kUnsetFormat = {DataFormat::Type::encode(ChannelType::kFloat)};

enum class TextureType : uint32_t {
  k1d = 8,
  k2d = 9,
  k3d = 10,
  kCube = 11,
  k1dArray = 12,
  k2dArray = 13,
  k2dMsaa = 14,
  k2dMsaaArray = 15,
};

enum class MetadataKind : uint32_t { kDcc = 0, kCmask = 1, kHtile = 2, kNone = 3 };

struct TextureSpec {
  void init() { *this = {}; }

  TextureType type = TextureType::k2dArray;  // the family; `numSlices` decides on the array variant
  uint32_t width = 0;
  uint32_t height = 0;     // 1 for a 1D texture, the width for a cube
  uint32_t depth = 1;      // up to 8,192 for a 3D texture, else 1
  uint32_t pitch = 0;      // texels in a row; 0 for the natural pitch
  uint32_t numMips = 1;    // 1 when multisampled, else at most down to the level of one texel
  uint32_t numSlices = 1;  // up to 8,192 slices, or 1,365 cubes; 1 for a 3D texture
  DataFormat format = kUnsetFormat;  // k10_11_11 and k11_11_10 only as kFloat
  TileMode tileMode = TileMode::kThin1d;
  GpuMode minGpuMode = GpuMode::kBase;  // kEnhanced lays out with the alternate tiling fields
  uint32_t log2Fragments = 0;           // 1 to 4 when multisampled, else 0
  uint32_t reserved = 0;
};
static_assert(sizeof(TextureSpec) == 48);

struct Texture {
  using BaseAddress = BitField<0, 0, 32>;  // in 256-byte units, with the swizzle
  using BaseAddressHigh = BitField<1, 0, 6>;
  using MemoryTypeLow = BitField<1, 6, 2>;  // bits 0-1 of the memory type
  using MinLod = BitField<1, 8, 12>;
  using Format = BitField<1, 20, 6, SurfaceFormat>;
  using NumFormat = BitField<1, 26, 4, ChannelType>;
  using MemoryTypeMiddle = BitField<1, 30, 2>;  // bits 2-3
  using WidthMinusOne = BitField<2, 0, 14>;
  using HeightMinusOne = BitField<2, 14, 14>;
  using PerfMod = BitField<2, 28, 3>;
  using Selectors = BitField<3, 0, 12>;
  using BaseLevel = BitField<3, 12, 4>;
  using LastLevel = BitField<3, 16, 4>;  // when multisampled, log2 of the fragment count
  using TilingIndex = BitField<3, 20, 5, TileMode>;
  using Pow2Pad = BitFlag<3, 25>;
  using MemoryTypeHigh = BitField<3, 26, 1>;  // bit 4
  using Type = BitField<3, 28, 4, TextureType>;
  using DepthMinusOne = BitField<4, 0, 13>;  // of the depth, the slices or the cubes
  using PitchMinusOne = BitField<4, 13, 14>;
  using BaseArray = BitField<5, 0, 13>;
  using LastArray = BitField<5, 13, 13>;
  using MetadataEnable = BitFlag<6, 21>;
  using AlphaIsOnMsb = BitFlag<6, 22>;
  using ColorTransform = BitFlag<6, 23>;
  using AltTileMode = BitFlag<6, 24>;
  using MetadataAddress = BitField<7, 0, 32>;  // in 256-byte units

  // ---- Builders. A status is kOk or RESOURCE_DESCRIPTOR_ERROR_INVALID_SPEC. ----

  // Accepts only a texture that can be laid out. The base address is left 0.
  int32_t init(const TextureSpec* spec);

  // init() for the base GPU mode, then getSizeAlignPacked(); 0 when either fails.
  PackedSizeAlign initAs2dArray(uint32_t width, uint32_t height, uint32_t numSlices,
                                uint32_t numMips, DataFormat format, TileMode tileMode,
                                uint32_t log2Fragments, bool cubemap);
  PackedSizeAlign initAs2dArrayWithPitch(uint32_t width, uint32_t height, uint32_t numSlices,
                                         uint32_t pitch, uint32_t numMips, DataFormat format,
                                         TileMode tileMode, uint32_t log2Fragments, bool cubemap);
  PackedSizeAlign initAs3d(uint32_t width, uint32_t height, uint32_t depth, uint32_t numMips,
                           DataFormat format, TileMode tileMode);

  // A texture that reads one plane of a target, with its address and, where a texture can read it,
  // its metadata. `cubemap` is ignored for a single slice, and refused for two to five.
  int32_t initFromRenderTarget(const RenderTarget* target, bool cubemap);
  int32_t initFromDepthRenderTarget(const DepthRenderTarget* target, bool cubemap);
  int32_t initFromStencilRenderTarget(const DepthRenderTarget* target, ChannelType channelType,
                                      bool cubemap);

  // A texture that reads the fmask of a multisampled target, which must have a thin tile mode. It
  // also passes on the errors of computeFmaskInfo(). Unlike the three above it sets no base
  // address: follow it with setBaseAddress256(target->getFmaskAddress256()).
  int32_t initFromFmask(const RenderTarget* target);

  // The same from numbers, for the base GPU mode; 0 on failure.
  PackedSizeAlign initAsFmask(uint32_t width, uint32_t height, uint32_t numSlices, uint32_t pitch,
                              TileMode fmaskTileMode, uint32_t log2Samples, uint32_t log2Fragments);

  // ---- Fields ----

  TextureType getType() const { return Type::get(words); }
  TileMode getTileMode() const { return TilingIndex::get(words); }
  bool getUseAltTileMode() const { return AltTileMode::get(words); }
  uint32_t getWidth() const { return WidthMinusOne::get(words) + 1; }
  uint32_t getHeight() const { return HeightMinusOne::get(words) + 1; }
  uint32_t getPitch() const { return PitchMinusOne::get(words) + 1; }
  uint32_t getDepth() const;      // 1 unless 3D
  uint32_t getNumSlices() const;  // 1 if 3D; six for each cube

  bool isMultisampled() const { return getType() >= TextureType::k2dMsaa; }
  uint32_t getLastMipLevel() const { return isMultisampled() ? 0 : LastLevel::get(words); }
  uint32_t getLog2Fragments() const { return isMultisampled() ? LastLevel::get(words) : 0; }

  // Does nothing to a multisampled texture.
  void setMipLevelRange(uint32_t baseLevel, uint32_t lastLevel);

  // Does nothing unless the count is positive. It does not look at the type.
  void setLog2Fragments(int32_t log2Fragments);

  void setDataFormat(DataFormat format);
  DataFormat getDataFormat() const;

  // As for a Buffer, except that flag B is not stored: it reads as set whenever bit 4 is clear.
  void setResourceMemoryType(uint32_t type);
  void setResourceMemoryTypeFields(uint32_t kind, bool flagA);
  uint32_t getResourceMemoryType() const;

  // ---- The base address ----
  //
  // In a macro-tiled mode some low bits of the address word, which the base alignment leaves free,
  // hold a swizzle that picks the bank where the surface starts. Setting one keeps the other. The
  // swizzle can be set and read only with the alternate tiling fields; without them it reads 0.

  void setBaseAddress256(uint32_t address256);
  uint32_t getBaseAddress256() const;
  void setBaseAddressSwizzle(uint8_t swizzle);
  uint8_t getBaseAddressSwizzle() const;

  // ---- Sizes ----
  //
  // A status is one of computeSurfaceInfo(); a null pointer that is not optional is an invalid
  // argument. With Pow2Pad the slice count is padded to a power of two as well.
  //
  // One oddity is part of the layout. A square 2D or cube texture in kThin1d, a power of two wide
  // and of natural pitch, is sized from a table, and that table gives a 1-bit format the room of an
  // 8-bit one.

  // All levels and slices. After a failure the outputs cover the levels before it.
  static int32_t getSizeAlign(uint64_t* size, uint32_t* align, const Texture* texture);
  PackedSizeAlign getSizeAlignPacked() const;

  // The same as tight, untiled images, without any padding.
  static int32_t getLinearSizeAlign(uint64_t* size, uint32_t* align, const Texture* texture);

  // The bytes of one slice of one level; both outputs are optional. A level beyond that of one
  // texel means that level; a slice beyond the last is an invalid argument.
  static int32_t getSurfaceOffsetSize(uint64_t* offset, uint64_t* size, const Texture* texture,
                                      uint32_t mipLevel, uint32_t arraySlice);

  // Only a texture with the alternate tiling fields can read metadata.
  MetadataKind getMetadataKind() const;

  // Of its DCC keys or its htile, else 0. That includes the cmask behind an fmask texture, whose
  // size only the colour target knows.
  PackedSizeAlign getMetadataSizeAlign() const;

  std::array<uint32_t, 8> words;
};
static_assert(sizeof(Texture) == 32);

// The request that lays out one level and slice of a texture, with the tile mode that the level
// really uses. A level or slice that the texture lacks is an invalid argument.
int32_t computeTextureTilingParameters(TilingParameters* out, const Texture* texture,
                                       uint32_t mipLevel, uint32_t arraySlice);

}  // namespace qev::gpu

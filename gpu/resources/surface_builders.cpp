#include "resources/surface_builders.h"

#include "addressing/arithmetic.h"
#include "addressing/statuses.h"
#include "resources/memory_type.h"

namespace qev::gpu {
namespace {

constexpr uint32_t kAddressUnitBytes = 256;
constexpr uint32_t kPerfMod = 7;

}  // namespace

int32_t findTextureLevel(TextureLevel& level, const Texture& texture, uint32_t mipLevel) {
  TilingParameters parameters;
  SurfaceInfo info{};
  uint64_t offset = 0;
  int32_t status = computeTextureTilingParameters(&parameters, &texture, mipLevel, 0);
  if (status == kOk) {
    status = computeSurfaceInfo(&info, &parameters);
  }
  if (status == kOk) {
    status = Texture::getSurfaceOffsetSize(&offset, nullptr, &texture, mipLevel, 0);
  }
  if (status != kOk) {
    return status;
  }
  if (info.pitch % kMicroTileSide != 0 || info.height % kMicroTileSide != 0) {
    return kInvalidArgument;
  }

  const bool isVolume = texture.getType() == TextureType::k3d;
  level.extent = {
      .width = parameters.width,
      .height = parameters.height,
      .pitch = info.pitch,
      .paddedHeight = info.height,
      .firstSlice = isVolume ? 0 : Texture::BaseArray::get(texture.words),
      .lastSlice = isVolume ? parameters.depth - 1 : Texture::LastArray::get(texture.words)};
  level.tileMode = info.tileMode;
  level.address256 =
      texture.getBaseAddress256() + static_cast<uint32_t>(offset / kAddressUnitBytes);
  level.swizzle = texture.getBaseAddressSwizzle();
  return kOk;
}

Texture makeTexture(const TextureShape& shape) {
  Texture texture{};
  Texture::Type::set(texture.words, shape.type);
  Texture::TilingIndex::set(texture.words, shape.tileMode);
  Texture::AltTileMode::set(texture.words, shape.useAltTileMode);
  Texture::WidthMinusOne::set(texture.words, shape.width - 1);
  Texture::HeightMinusOne::set(texture.words, shape.height - 1);
  Texture::PitchMinusOne::set(texture.words, shape.pitch - 1);
  Texture::DepthMinusOne::set(texture.words, shape.depth - 1);
  Texture::BaseArray::set(texture.words, shape.firstSlice);
  Texture::LastArray::set(texture.words, shape.lastSlice);
  Texture::LastLevel::set(texture.words, shape.lastLevel);
  Texture::PerfMod::set(texture.words, kPerfMod);
  texture.setDataFormat(shape.format);
  texture.setResourceMemoryType(memory_type::kDefault);
  return texture;
}

}  // namespace qev::gpu

/*
 * Turns the caller's description of an input picture into a GPU texture descriptor: the values are
 * first gathered in a request, and the descriptor built from it is then read back to see that
 * nothing was lost.
 */
#include "src/input_texture.h"

#include "qev/gpu/errors.h"

namespace qev::s3d {

TextureRequest TextureRequest::from(const QevS3dConversionInput& input) {
  return {.address = input.address,
          .width = input.width,
          .height = input.height,
          .pitch = input.pitch,
          .dataFormat = {input.dataFormat},
          .tileMode = static_cast<gpu::TileMode>(input.tileMode)};
}

bool buildInputTexture(gpu::Texture* texture, const TextureRequest& request) {
  constexpr uint64_t kAddressUnit = 256;
  const gpu::TextureSpec spec = {.type = gpu::TextureType::k2d,
                                 .width = request.width,
                                 .height = request.height,
                                 .pitch = request.pitch,
                                 .format = request.dataFormat,
                                 .tileMode = request.tileMode,
                                 .minGpuMode = gpu::GpuMode::kBase};
  if (texture->init(&spec) != gpu::kOk) {
    return false;
  }
  gpu::Texture::PitchMinusOne::set(texture->words, request.pitch - 1);
  texture->setBaseAddress256(static_cast<uint32_t>(request.address / kAddressUnit));
  // The base address is kept as 32 bits in units of 256 bytes, so 0x12345 reads back as 0x12300
  // and is refused.
  return texture->getPitch() == request.pitch &&
         texture->getBaseAddress256() * kAddressUnit == request.address;
}

}  // namespace qev::s3d

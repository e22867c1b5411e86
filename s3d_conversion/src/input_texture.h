#pragma once

#include <cstdint>

#include "qev/gpu/texture.h"
#include "qev/s3d/conversion.h"

namespace qev::s3d {

struct TextureRequest {
  static TextureRequest from(const QevS3dConversionInput& input);

  uint64_t address;
  uint32_t width;
  uint32_t height;
  uint32_t pitch;
  gpu::DataFormat dataFormat;
  gpu::TileMode tileMode;
};

// False if no descriptor says exactly what the request does; the GPU would sample other memory.
[[nodiscard]] bool buildInputTexture(gpu::Texture* texture, const TextureRequest& request);

}  // namespace qev::s3d

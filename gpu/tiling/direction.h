#pragma once

namespace qev::gpu {

enum class Direction {
  kTile,    // from the linear image into the surface
  kDetile,  // and back
};

}  // namespace qev::gpu

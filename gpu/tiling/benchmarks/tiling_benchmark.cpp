// Tiles a frame of 1920 x 1080 x 32 bits and detiles it again, beside two copies of the same bytes.

#include <cstring>
#include <numeric>
#include <vector>

#include "comparison.h"
#include "qev/gpu/surface_tiling.h"

namespace qev::gpu {
namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr uint32_t kPaddedHeight = 1088;  // the most that any of the tile modes needs
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * sizeof(uint32_t);

// Each pixel of the original holds its own number, so a misplaced element shows in the final
// comparison. Only the surface has the padded height, as tiling may write below row 1080.
struct Frames {
  Frames() { std::iota(original.begin(), original.end(), 0u); }

  std::vector<uint32_t> original = std::vector<uint32_t>(kWidth * kHeight);
  std::vector<uint32_t> surface = std::vector<uint32_t>(kWidth * kPaddedHeight);
  std::vector<uint32_t> restored = std::vector<uint32_t>(kWidth * kHeight);
};

// One iteration is a round trip through each of the tile modes.
template <typename RoundTrip>
bench::Body timeRoundTrips(const std::vector<TileMode>& tileModes, RoundTrip roundTrip) {
  // Captures by value, because the returned body may run after the arguments are gone. The frames
  // are allocated before the timed loop and compared after it, so neither is measured.
  return [=](benchmark::State& state) {
    Frames frames;
    for (auto _ : state) {
      for (const TileMode tileMode : tileModes) {
        roundTrip(frames, tileMode);
        benchmark::ClobberMemory();
      }
    }
    if (frames.restored != frames.original) {
      state.SkipWithError("the frame did not come back");
    }
  };
}

void tileAndDetile(Frames& frames, TileMode tileMode) {
  const TilingParameters level = {
      .tileMode = tileMode, .width = kWidth, .height = kHeight, .bitsPerElement = 32};
  tileSurface(frames.surface.data(), frames.original.data(), &level);
  detileSurface(frames.restored.data(), frames.surface.data(), &level);
}

void copyTwice(Frames& frames, TileMode) {
  std::memcpy(frames.surface.data(), frames.original.data(), kFrameBytes);
  // Makes the surface count as read, so the compiler cannot drop the first copy or take the second
  // straight from the original.
  benchmark::ClobberMemory();
  std::memcpy(frames.restored.data(), frames.surface.data(), kFrameBytes);
}

bool compareWithMemcpy(const char* name, double target, const std::vector<TileMode>& tileModes) {
  return bench::compare(name, target, timeRoundTrips(tileModes, tileAndDetile),
                        timeRoundTrips(tileModes, copyTwice));
}

// Registration happens while statics are initialized, and a false result stops the rest. The
// baseline copies once per listed mode too, so the two macro modes are set against two round trips
// of copies.
const bool registered =
    compareWithMemcpy("gpu/tile-linear-vs-memcpy", 0.8, {TileMode::kLinearAligned}) &&
    compareWithMemcpy("gpu/tile-micro-vs-memcpy", 0.33, {TileMode::kThin1d}) &&
    compareWithMemcpy("gpu/tile-macro-vs-memcpy", 0.25, {TileMode::kDisplay2d, TileMode::kThin2d});

}  // namespace
}  // namespace qev::gpu

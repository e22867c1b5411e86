// Paints a landscape, converts it on the GPU, and saves it with both eyes' pictures and an anaglyph
// for red and cyan glasses.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "qev/gpu/command_buffer.h"
#include "qev/gpu/render_target.h"
#include "qev/host/gpu.h"
#include "qev/host/kernel.h"
#include "qev/s3d/conversion.h"
#include "support/picture.h"

namespace {

using namespace qev;
using examples::Color;

constexpr uint32_t kWidth = 1280;  // also the pitch, as it needs no padding
constexpr uint32_t kHeight = 720;
constexpr gpu::TileMode kTileMode = gpu::TileMode::kLinearAligned;

struct Pixel {
  Color color;
  uint8_t alpha;
};

// The memory of one picture.
class Frame : public host::GpuMemory {
 public:
  Frame() : GpuMemory(kWidth * kHeight * sizeof(Pixel)) {}

  Pixel& at(uint32_t x, uint32_t y) const { return as<Pixel>()[y * kWidth + x]; }
  uint64_t address() const { return gpu::gpuAddress(data()); }
};

Color blend(Color from, Color to, float share) {
  const auto mix = [share](uint8_t a, uint8_t b) {
    return static_cast<uint8_t>(std::lerp(a, b, share));
  };
  return {mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)};
}

// A ball on a chequered plain, in front of hills.
Color paintLandscape(float x, float y) {
  constexpr float kHorizon = 400;
  constexpr Color kHaze = {235, 215, 190};
  if (std::hypot(x - 480, y - 480) < 130) {
    return blend({255, 225, 150}, {140, 50, 20}, std::hypot(x - 530, y - 425) / 205);
  }
  if (y > kHorizon) {
    const float distance = 900 / (y - kHorizon + 40);
    const int square = std::floor((x - kWidth / 2.0f) * distance / 500) + std::floor(distance * 2);
    return blend(square % 2 == 0 ? Color{60, 90, 60} : Color{190, 200, 170}, kHaze, distance / 24);
  }
  if (y > 320 + 45 * std::sin(x / 130) + 18 * std::sin(x / 47)) {
    return {95, 110, 140};
  }
  if (std::hypot(x - 980, y - 140) < 55) {
    return {255, 250, 220};
  }
  return blend({70, 120, 200}, kHaze, y / kHorizon);
}

bool describeTarget(gpu::RenderTarget* target, const Frame& frame) {
  const gpu::RenderTargetSpec spec = {
      .width = kWidth, .height = kHeight, .format = {s3d::kFormatR8G8B8A8}, .tileMode = kTileMode};
  if (target->init(&spec) != 0) {
    return false;
  }
  target->setBaseAddress256(frame.address() >> 8);
  return true;
}

bool convert(const Frame& flat, const Frame& leftEye, const Frame& rightEye) {
  gpu::RenderTarget leftTarget;
  gpu::RenderTarget rightTarget;
  if (!describeTarget(&leftTarget, leftEye) || !describeTarget(&rightTarget, rightEye)) {
    return false;
  }

  QevS3dConversionMemorySize sizes;
  qevS3dConversionQueryMemory(&sizes);
  std::vector<std::byte> instanceCpu(sizes.instanceCpuSize);
  const host::GpuMemory instanceGpu(sizes.instanceGpuSize);
  const QevS3dConversionMemory instanceMemory = {instanceCpu.data(), instanceCpu.size(),
                                                 instanceGpu.data(), instanceGpu.size()};
  QevS3dConversionHandle handle;
  if (qevS3dConversionCreate(&instanceMemory, &handle) != 0) {
    return false;
  }

  const host::GpuMemory workGpu(sizes.workGpuSize);
  const QevS3dConversionMemory workMemory = {nullptr, 0, workGpu.data(), workGpu.size()};
  const QevS3dConversionInput input = {.address = flat.address(),
                                       .dataFormat = s3d::kFormatR8G8B8A8,
                                       .tileMode = static_cast<uint32_t>(kTileMode),
                                       .width = kWidth,
                                       .height = kHeight,
                                       .pitch = kWidth};
  QevS3dConversionParam param = {};
  param.mode = s3d::kModePreset4;
  param.screenSizeInch = 40;
  const QevS3dConversionOutput left = {&leftTarget, 0, 0, kWidth, kHeight};
  const QevS3dConversionOutput right = {&rightTarget, 0, 0, kWidth, kHeight};
  const uint32_t status =
      qevS3dConversionConvert(handle, &workMemory, &input, &param, &left, &right);

  // A game would wait for a label that it has the GPU write next.
  const bool finished = host::waitUntilGpuIdle(std::chrono::minutes(4));
  qevS3dConversionDestroy(handle);
  return status == 0 && finished && host::takeGpuFaults().empty();
}

// Red comes from one frame, green and blue from the other.
bool save(const char* path, const Frame& red, const Frame& cyan) {
  examples::Picture picture(kWidth, kHeight);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      Color color = cyan.at(x, y).color;
      color.red = red.at(x, y).color.red;
      picture.setPixel(x, y, color);
    }
  }
  return picture.save(path);
}

// Where the ball begins, coming from the left: the first pixel that is far more red than green.
int findBall(const Frame& frame) {
  constexpr uint32_t kRow = 480;
  for (uint32_t x = 0; x < kWidth; ++x) {
    const Color color = frame.at(x, kRow).color;
    if (color.red > color.green + 60) {
      return x;
    }
  }
  return -1;
}

}  // namespace

int main() {
  const Frame flat;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      flat.at(x, y) = {paintLandscape(x, y), 255};
    }
  }

  const Frame left;
  const Frame right;
  if (!convert(flat, left, right)) {
    std::fputs("The conversion failed.\n", stderr);
    return 1;
  }
  if (!save("stereo_input.png", flat, flat) || !save("stereo_left.png", left, left) ||
      !save("stereo_right.png", right, right) || !save("stereo_anaglyph.png", left, right)) {
    std::fputs("Could not write the pictures.\n", stderr);
    return 1;
  }

  // Each eye sees the ball further to its own side, which puts it behind the screen.
  std::printf("The ball begins in column %d: for the left eye in %d, for the right eye in %d.\n",
              findBall(flat), findBall(left), findBall(right));
  return 0 < findBall(left) && findBall(left) < findBall(flat) && findBall(flat) < findBall(right)
             ? 0
             : 1;
}

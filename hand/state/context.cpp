/*
 * Carves the per-sample scratch arrays out of one block of the caller's memory and works out where
 * pixels lie in the image. The sample count and pixel format come from the settings, so both must
 * be set before setupBuffers runs. A later change of format or pitch needs only configureSampler.
 */
#include "state/context.h"

#include "state/work_memory.h"

namespace qev::hand {

size_t HandTrackerContext::getBufferSize(int32_t samples) {
  // These counts must match the arrays that setupBuffers takes: 4 + 8 + 28 = 40 bytes a sample, or
  // 48000 for 1200 samples.
  constexpr size_t kBytesPerSample = 4 * sizeof(uint8_t) + 2 * sizeof(int32_t) + 7 * sizeof(float);
  return samples < 1 ? 0 : kBytesPerSample * samples;
}

bool HandTrackerContext::setupBuffers(int32_t width, int32_t height, int32_t pitch, void* memory) {
  setImageWidth(width);
  setImageHeight(height);
  const int32_t samples = getSamplesPerHand();
  if (width < 1 || height < 1 || pitch < 0 || samples < 1 || memory == nullptr) {
    return false;
  }

  MemoryCursor cursor(memory);
  const auto bytes = [&] { return cursor.take<uint8_t>(samples); };
  const auto integers = [&] { return cursor.take<int32_t>(samples); };
  const auto floats = [&] { return cursor.take<float>(samples); };
  // Braces evaluate in order, so the four byte arrays come first and fill a multiple of 4 bytes,
  // which keeps the wider arrays aligned.
  buffers_ = {
      .previousLuma = bytes(),
      .colours = {bytes(), bytes(), bytes()},
      .positions = {integers(), integers()},
      .motion = {floats(), floats(), floats(), floats()},
      .magnitudeMap = floats(),
      .directionMap = floats(),
      .depthMap = floats(),
  };
  configureSampler(getPixelFormat(), width, height, pitch);
  return true;
}

void HandTrackerContext::configureSampler(PixelFormat format, int32_t width, int32_t height,
                                          int32_t pitch) {
  sampler_ = makeSampler(format, width, height, pitch).value_or(sampler_);
}

}  // namespace qev::hand

/*
 * Times the CPU side of one conversion for two eyes at the largest size, held against a budget of
 * bench::kFrameTime. The instance, target and records are built once; the timed loop repeats the
 * convert call alone, which checks its arguments, builds the commands and then has its submission
 * refused.
 */
#include <vector>

#include "comparison.h"
#include "qev/gpu/render_target.h"
#include "qev/host/faults.h"
#include "qev/host/kernel.h"
#include "qev/s3d/conversion.h"

namespace qev::s3d {
namespace {

constexpr gpu::TileMode kTileMode = gpu::TileMode::kDisplay2d;
// The GPU never runs, so the surfaces need no memory.
constexpr uint64_t kSurfaceAddress = 0x1000'0000;

// Two full-size eyes, up to the driver's door: it refuses each submission.
void convertBothEyes(benchmark::State& state) {
  constexpr int32_t kRefusal = -1;
  const host::CallFault refusal("gpu_driver::driverSubmitCommandBuffers", kRefusal,
                                host::kEveryCall);
  QevS3dConversionMemorySize sizes;
  qevS3dConversionQueryMemory(&sizes);
  std::vector<std::byte> instanceCpu(sizes.instanceCpuSize);
  const host::GpuMemory instanceGpu(sizes.instanceGpuSize);
  const host::GpuMemory workGpu(sizes.workGpuSize);
  const QevS3dConversionMemory instance = {instanceCpu.data(), instanceCpu.size(),
                                           instanceGpu.data(), instanceGpu.size()};
  const QevS3dConversionMemory work = {nullptr, 0, workGpu.data(), workGpu.size()};
  QevS3dConversionHandle handle = 0;
  qevS3dConversionCreate(&instance, &handle);

  const gpu::RenderTargetSpec spec = {
      .width = kMaxWidth, .height = kMaxHeight, .format = {kFormatB8G8R8A8}, .tileMode = kTileMode};
  gpu::RenderTarget target;
  target.init(&spec);
  // The base counts units of 256 bytes: 0x10000000 becomes 0x100000.
  target.setBaseAddress256(kSurfaceAddress >> 8);
  const QevS3dConversionInput input = {
      kSurfaceAddress, kFormatB8G8R8A8, static_cast<uint32_t>(kTileMode),
      kMaxWidth,       kMaxHeight,      target.getPitch()};
  const QevS3dConversionParam param = {kModePreset3, 40, 0, 0, 0, 0, 0, 0};
  const QevS3dConversionOutput eye = {&target, 0, 0, kMaxWidth, kMaxHeight};

  // Each round reuses the same work memory, which works because no submission is ever in flight.
  for (auto _ : state) {
    // The driver's -1 comes back cast to unsigned, as 0xFFFFFFFF. Another value, such as a
    // 0x80B4.... error from a failed check, means the time would not cover the whole path.
    if (qevS3dConversionConvert(handle, &work, &input, &param, &eye, &eye) !=
        static_cast<uint32_t>(kRefusal)) {
      state.SkipWithError("the conversion did not reach the driver");
      break;
    }
  }
  qevS3dConversionDestroy(handle);
}

const bool registered =
    bench::compareWithBudget("stereo/convert-vs-frame", 1000, convertBothEyes, bench::kFrameTime);

}  // namespace
}  // namespace qev::s3d

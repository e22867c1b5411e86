/*
 * Places an instance at the start of the caller's GPU region and runs its conversions. The
 * region's address is the handle, and a word derived from it marks the instance as live. An atomic
 * state admits one convert() or destroy() at a time. convert() opens a frame in the work memory,
 * sends one pass for each requested eye through converter_, and submits them together.
 */
#include "src/converter_instance.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "shaders/shader_binaries.h"
#include "src/validation.h"
#include "src/work_memory.h"

namespace qev::s3d {
namespace {

ConverterConfig moduleConfig() {
  // The passes rely on these values: slot 0 lies below both limits, the block has a size and an
  // alignment, and the quad may change.
  return {.constantAlignment = alignof(ShaderConstants),
          .constantSize = sizeof(ShaderConstants),
          .fixedQuad = false,
          .maxTextures = 1,
          .maxTargets = 1,
          .vertexBlob = vertexShaderBinary(),
          .pixelBlob = pixelShaderBinary()};
}

// It depends on the address, so a copy of an instance does not pass for one.
uint64_t checkWordOf(QevS3dConversionHandle handle) {
  // For the handle 0x10000000 the word is 0x43334443. The 0 that destroy() stores would match only
  // a handle equal to the mask, which is odd, while regions are aligned to 8 bytes.
  constexpr uint32_t kMask = 0x53334443;
  return handle ^ kMask;
}

uint32_t clampSize(uint64_t size) {
  // Saturates, because a plain cast would turn 4 GiB + 16 into 16 and make a large region look too
  // small.
  return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

}  // namespace

void ConverterInstance::measure(QevS3dConversionMemorySize* sizes) {
  Converter sizing;
  sizing.init(moduleConfig());
  sizing.getMemorySize(sizes);
  // The instance itself lies in front of the renderer's share.
  sizes->instanceGpuSize += kReservedBytes;
}

uint32_t ConverterInstance::create(const QevS3dConversionMemory& memory,
                                   QevS3dConversionHandle* handleOut) {
  const auto handle = reinterpret_cast<uintptr_t>(memory.gpuMemory);
  *handleOut = handle;
  // Starts a new object over whatever the region held; no destructor runs for an instance already
  // there.
  auto* const instance = new (memory.gpuMemory) ConverterInstance;
  instance->converter_.init(moduleConfig());
  instance->validity_ = checkWordOf(handle);

  const MemoryRegions regions = {
      .cpuAddress = memory.cpuMemory,
      .cpuSize = clampSize(memory.cpuSize),
      .gpuAddress = static_cast<std::byte*>(memory.gpuMemory) + kReservedBytes,
      .gpuSize = clampSize(memory.gpuSize - kReservedBytes)};
  if (instance->converter_.setupMemory(&regions) != PassResult::kDone) {
    return QEV_S3D_CONVERSION_ERROR_CREATE_MEMORY_TOO_SMALL;
  }
  // Set last, once the converter has its memory, because kReady is what lets convert() and
  // destroy() in.
  instance->apiState_ = ApiState::kReady;
  return kOk;
}

ConverterInstance* ConverterInstance::find(QevS3dConversionHandle handle) {
  auto* const instance = reinterpret_cast<ConverterInstance*>(handle);
  return instance->validity_ == checkWordOf(handle) ? instance : nullptr;
}

uint32_t ConverterInstance::destroy() {
  // The state never leaves kDestroyed, so a thread that passed find() just before the check word
  // was cleared is still turned away by convert().
  if (!leaveReadyState(ApiState::kDestroyed)) {
    return QEV_S3D_CONVERSION_ERROR_DESTROY_NOT_READY;
  }
  converter_.endPass();
  validity_ = 0;
  return kOk;
}

uint32_t ConverterInstance::convert(void* workMemory, const QevS3dConversionInput& input,
                                    const QevS3dConversionParam& param,
                                    const QevS3dConversionOutput* left,
                                    const QevS3dConversionOutput* right) {
  // From here until kReady is stored again, this thread alone uses the instance. No path between
  // the two returns early, so the state is always given back.
  if (!leaveReadyState(ApiState::kConverting)) {
    return QEV_S3D_CONVERSION_ERROR_CONVERT_BUSY;
  }
  gpu::GraphicsContext* const context = beginFrame(workMemory);
  // With the module's configuration no pass can refuse.
  if (left != nullptr) {
    convertEye(Eye::kLeft, input, param, *left, context);
  }
  if (right != nullptr) {
    convertEye(Eye::kRight, input, param, *right, context);
  }
  const int32_t submitted = context->submit();
  apiState_ = ApiState::kReady;
  return static_cast<uint32_t>(submitted);
}

bool ConverterInstance::leaveReadyState(ApiState next) {
  // A failed exchange overwrites `expected`, hence the local copy. The strong form cannot fail by
  // chance, which would be reported as a busy instance.
  ApiState expected = ApiState::kReady;
  return apiState_.compare_exchange_strong(expected, next);
}

PassResult ConverterInstance::convertEye(Eye eye, const QevS3dConversionInput& input,
                                         const QevS3dConversionParam& param,
                                         const QevS3dConversionOutput& output,
                                         gpu::GraphicsContext* context) {
  // Without endPass() the state would stay at kInPass, and the next eye's beginPass() would fail.
  const auto giveUp = [this](PassResult result) {
    converter_.endPass();
    return result;
  };
  converter_.beginPass();
  if (converter_.setInputTexture(0, &input) != PassResult::kDone) {
    return giveUp(PassResult::kRefused);
  }
  if (converter_.setRenderTarget(0, context, &output) != PassResult::kDone) {
    return giveUp(PassResult::kBindingRefused);
  }

  // Both eyes fill this same block in turn, so one eye's draw() has to read it before the next
  // eye's values replace it.
  ShaderConstants& constants = converter_.constantImage();
  computeShaderConstants(&constants, eye, input, param, output);
  computeMvpMatrix(&constants.mvp);
  // The pixel program measures u in the rectangle's pixels, and v in the input's rows.
  converter_.setQuadRect(static_cast<float>(output.right - output.left),
                         static_cast<float>(input.height),
                         static_cast<float>(output.renderTarget->getWidth()),
                         static_cast<float>(output.renderTarget->getHeight()));
  if (converter_.setConstants(&constants) != PassResult::kDone) {
    return giveUp(PassResult::kBindingRefused);
  }
  return converter_.draw(context, output.left, output.top, output.right, output.bottom);
}

}  // namespace qev::s3d

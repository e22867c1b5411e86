#pragma once

#include <atomic>
#include <cstdint>

#include "qev/s3d/conversion.h"
#include "src/converter.h"

namespace qev::s3d {

// What a handle points at: the start of the instance memory's GPU region. The renderer's share of
// that region follows. Statuses are those of the exported functions, whose checks come first.
class ConverterInstance {
 public:
  static constexpr uint64_t kReservedBytes = 176;

  // Fills the two instance sizes.
  static void measure(QevS3dConversionMemorySize* sizes);

  static uint32_t create(const QevS3dConversionMemory& memory, QevS3dConversionHandle* handleOut);

  // Null unless a live instance is there. The handle is not 0.
  static ConverterInstance* find(QevS3dConversionHandle handle);

  uint32_t destroy();
  uint32_t convert(void* workMemory, const QevS3dConversionInput& input,
                   const QevS3dConversionParam& param, const QevS3dConversionOutput* left,
                   const QevS3dConversionOutput* right);

 private:
  enum class ApiState : uint32_t { kNeverCreated, kReady, kDestroyed, kConverting };

  bool leaveReadyState(ApiState next);
  PassResult convertEye(Eye eye, const QevS3dConversionInput& input,
                        const QevS3dConversionParam& param, const QevS3dConversionOutput& output,
                        gpu::GraphicsContext* context);

  Converter converter_;
  std::atomic<uint64_t> validity_ = 0;  // the handle's check word while the instance lives
  std::atomic<ApiState> apiState_ = ApiState::kNeverCreated;
};
static_assert(sizeof(ConverterInstance) <= ConverterInstance::kReservedBytes &&
              alignof(ConverterInstance) == 8);

}  // namespace qev::s3d

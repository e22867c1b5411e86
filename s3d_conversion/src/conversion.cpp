// The exported functions: their checks, in order.

#include "qev/s3d/conversion.h"

#include "src/converter_instance.h"
#include "src/validation.h"
#include "src/work_memory.h"

namespace qev::s3d {
namespace {

// Measured once, so that a query never reads the renderer while a create writes it.
const QevS3dConversionMemorySize& memorySizes() {
  // C++ guards the initialisation of a local static, so one caller measures while others wait.
  // Measuring initialises the shared renderer; create asks for the sizes before it builds
  // anything, so this happens before the first instance is set up.
  static const QevS3dConversionMemorySize sizes = [] {
    // Starting from zero leaves workCpuSize at 0, since neither step below writes it.
    QevS3dConversionMemorySize measured = {};
    measured.workGpuSize = workMemorySize();
    ConverterInstance::measure(&measured);
    return measured;
  }();
  return sizes;
}

}  // namespace
}  // namespace qev::s3d

using namespace qev::s3d;

uint32_t qevS3dConversionQueryMemory(QevS3dConversionMemorySize* out) {
  if (out == nullptr) {
    return QEV_S3D_CONVERSION_ERROR_QUERY_INVALID_POINTER;
  }
  *out = memorySizes();
  return kOk;
}

uint32_t qevS3dConversionCreate(const QevS3dConversionMemory* instanceMemory,
                                QevS3dConversionHandle* handleOut) {
  // ConverterInstance::create() subtracts kReservedBytes from the GPU size unchecked, so a region
  // that is too small has to be turned away here.
  if (const uint32_t status = validateInstanceMemory(instanceMemory, memorySizes());
      status != kOk) {
    return status;
  }
  if (handleOut == nullptr) {
    return QEV_S3D_CONVERSION_ERROR_CREATE_INVALID_HANDLE_POINTER;
  }
  return ConverterInstance::create(*instanceMemory, handleOut);
}

uint32_t qevS3dConversionDestroy(QevS3dConversionHandle handle) {
  // find() reads memory through the handle, so 0 must not reach it. Any other value has to be the
  // address of readable memory.
  if (handle == 0) {
    return QEV_S3D_CONVERSION_ERROR_DESTROY_INVALID_HANDLE;
  }
  ConverterInstance* const instance = ConverterInstance::find(handle);
  if (instance == nullptr) {
    return QEV_S3D_CONVERSION_ERROR_DESTROY_HANDLE_MISMATCH;
  }
  return instance->destroy();
}

uint32_t qevS3dConversionConvert(QevS3dConversionHandle handle,
                                 const QevS3dConversionMemory* workMemory,
                                 const QevS3dConversionInput* input,
                                 const QevS3dConversionParam* param,
                                 const QevS3dConversionOutput* left,
                                 const QevS3dConversionOutput* right) {
  // The order decides which error wins: bad work memory together with a handle of 0 reports the
  // work memory.
  if (const uint32_t status = validateWorkMemory(workMemory, memorySizes()); status != kOk) {
    return status;
  }
  if (handle == 0) {
    return QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_HANDLE;
  }
  ConverterInstance* const instance = ConverterInstance::find(handle);
  if (instance == nullptr) {
    return QEV_S3D_CONVERSION_ERROR_CONVERT_HANDLE_MISMATCH;
  }
  if (const uint32_t status = validateInput(input); status != kOk) {
    return status;
  }
  if (const uint32_t status = validateParam(param); status != kOk) {
    return status;
  }
  if (const uint32_t status = validateOutputs(left, right); status != kOk) {
    return status;
  }
  // convert() reads the records without checking them again and skips an eye that is null.
  return instance->convert(workMemory->gpuMemory, *input, *param, left, right);
}

// libQevS3DConversion turns one flat picture into a picture for each eye, on the GPU.
//
//   QevS3dConversionMemorySize sizes;
//   qevS3dConversionQueryMemory(&sizes);
//   QevS3dConversionHandle handle;
//   qevS3dConversionCreate(&instanceMemory, &handle);
//   for (each frame) {
//     qevS3dConversionConvert(handle, &workMemory, &input, &param, &left, &right);
//     ... wait for the GPU, by your own means, before the work memory is used again ...
//   }
//   qevS3dConversionDestroy(handle);
//
// The library allocates nothing, starts no thread and takes no lock. Any thread may call it, but
// all instances share one renderer, and two rules follow from that:
//
// - No create or convert may overlap another, not even on different instances.
// - Every instance draws from the memory of the instance that was created last. That memory must
//   stay untouched while any instance converts, even after its own instance has been destroyed.
//
// Each function returns 0 or one of the errors listed with it. They are listed in the order of the
// checks, and a call that fails a check changes nothing. NaN lies outside every range given below.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"

namespace qev::gpu {
// To build one, link the static GPU library and see "qev/gpu/render_target.h".
struct RenderTarget;
}  // namespace qev::gpu

namespace qev::s3d {

// Of the input picture and of the targets.
inline constexpr uint32_t kMinWidth = 240;
inline constexpr uint32_t kMaxWidth = 1920;
inline constexpr uint32_t kMinHeight = 180;
inline constexpr uint32_t kMaxHeight = 1080;

// Values of gpu::DataFormat. The channels are named from a pixel's lowest bits up, and X is unused.
// The first two serve for the input and for targets,
inline constexpr uint32_t kFormatR8G8B8A8 = 0xFAC00A;
inline constexpr uint32_t kFormatB8G8R8A8 = 0xF2E00A;
// these for the input only,
inline constexpr uint32_t kFormatR5G6B5 = 0x3AC010;
inline constexpr uint32_t kFormatB5G5R5A1 = 0xF2E011;
inline constexpr uint32_t kFormatB5G5R5X1 = 0x32E011;
inline constexpr uint32_t kFormatR4G4B4A4 = 0xFAC013;
inline constexpr uint32_t kFormatB4G4R4X4 = 0x32E013;
// and this one for targets only.
inline constexpr uint32_t kFormatR16G16B16A16Float = 0xFAC70C;

// Four presets, from the weakest effect to the strongest, and the mode that reads the custom
// fields.
inline constexpr uint32_t kModePreset1 = 1;
inline constexpr uint32_t kModePreset2 = 2;
inline constexpr uint32_t kModePreset3 = 3;
inline constexpr uint32_t kModePreset4 = 4;
inline constexpr uint32_t kModeCustom = 255;

}  // namespace qev::s3d

using QevS3dConversionHandle = uint64_t;

// In bytes. They never change.
struct QevS3dConversionMemorySize {
  uint64_t workCpuSize;  // 0
  uint64_t workGpuSize;
  uint64_t instanceCpuSize;
  uint64_t instanceGpuSize;
};
static_assert(sizeof(QevS3dConversionMemorySize) == 32);

// Instance memory or work memory. It need not be cleared, and a region of size 0 may be null.
struct QevS3dConversionMemory {
  void* cpuMemory;
  uint64_t cpuSize;
  void* gpuMemory;  // aligned to 8 bytes; the GPU reads it, and the CPU reads and writes it
  uint64_t gpuSize;
};
static_assert(sizeof(QevS3dConversionMemory) == 32);

// The picture to convert: one level of a 2-D texture.
struct QevS3dConversionInput {
  uint64_t address;     // below 2^40, and aligned as its tile mode needs: to 256 bytes at least
  uint32_t dataFormat;  // one of the seven input formats
  uint32_t tileMode;    // a gpu::TileMode, laid out for the base GPU mode
  uint32_t width;       // kMinWidth to kMaxWidth
  uint32_t height;      // kMinHeight to kMaxHeight
  uint32_t pitch;       // texels in a row, padded as the tile mode needs: `width` to 16,384
};
static_assert(sizeof(QevS3dConversionInput) == 32);

// The custom fields are neither checked nor used unless the mode is kModeCustom.
struct QevS3dConversionParam {
  uint32_t mode;
  float screenSizeInch;  // [10, 1000], the diagonal of a 16:9 display
  // [0, 5]. How far apart the eyes' views are: roughly the parallax, in centimetres, that this
  // gives the middle of the picture.
  float customScale;
  float customAngle;  // [0, 20], in degrees. Turns each eye's view further.
  float customGain;   // [0, 5]. How strongly edges differ in brightness between the eyes.
  // [0, 5]. Higher values make faint edges count more; each unit takes 0.1 off an exponent of 1.
  float customGammaReduction;
  // [-5, 5], in centimetres on the display. Moves the two pictures apart, or across each other when
  // negative, in steps of 4 pixels each. What that uncovers is black.
  float customShift;
  uint32_t customMarginPixels;  // [0, 240]. Black at both sides, rounded up to a multiple of 4.
};
static_assert(sizeof(QevS3dConversionParam) == 32);

// Where one eye goes. The whole picture is stretched over the rectangle, with an alpha of 1, and no
// pixel outside it changes. What of the rectangle lies beyond the target is not drawn.
struct QevS3dConversionOutput {
  const qev::gpu::RenderTarget* renderTarget;  // within the size limits, and of a target format
  uint32_t left;
  uint32_t top;
  uint32_t right;   // above `left`, and at most kMaxWidth
  uint32_t bottom;  // above `top`, and at most kMaxHeight
};
static_assert(sizeof(QevS3dConversionOutput) == 24);

// ---- The query. It may be made at any time. ----

inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_QUERY_INVALID_POINTER = 0x80B40001;

extern "C" QEV_EXPORT uint32_t qevS3dConversionQueryMemory(QevS3dConversionMemorySize* out);

// ---- Creation ----

inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CREATE_INVALID_MEMORY_POINTER = 0x80B40002;
// These two for the CPU region, then for the GPU region.
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CREATE_INVALID_MEMORY_ADDRESS = 0x80B40005;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CREATE_MEMORY_TOO_SMALL = 0x80B40003;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CREATE_INVALID_HANDLE_POINTER = 0x80B40004;

// Builds an instance in the memory, also over a live one. The handle is the GPU region's address.
extern "C" QEV_EXPORT uint32_t qevS3dConversionCreate(const QevS3dConversionMemory* instanceMemory,
                                                      QevS3dConversionHandle* handleOut);

// ---- Destruction ----

inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_DESTROY_INVALID_HANDLE = 0x80B40006;  // 0
// The memory at the handle holds no instance, or one that was destroyed.
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_DESTROY_HANDLE_MISMATCH = 0x80B40007;
// Another thread is converting with the instance.
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_DESTROY_NOT_READY = 0x80B40008;

// Does not wait for the GPU, and frees nothing.
extern "C" QEV_EXPORT uint32_t qevS3dConversionDestroy(QevS3dConversionHandle handle);

// ---- Conversion ----

inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_WORK_MEMORY_POINTER = 0x80B40019;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_WORK_MEMORY_ADDRESS = 0x80B4001B;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_WORK_MEMORY_TOO_SMALL = 0x80B4001A;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_HANDLE = 0x80B4000A;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_HANDLE_MISMATCH = 0x80B4000B;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_INPUT_POINTER = 0x80B4000C;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_INPUT = 0x80B4000D;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_PARAM_POINTER = 0x80B4000E;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_PARAM = 0x80B4000F;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_NO_OUTPUT = 0x80B40010;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_LEFT_TARGET_POINTER = 0x80B40014;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_LEFT_TARGET = 0x80B40015;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_LEFT_RECT = 0x80B40012;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_RIGHT_TARGET_POINTER =
    0x80B40016;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_RIGHT_TARGET = 0x80B40017;
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_RIGHT_RECT = 0x80B40013;
// Another thread is converting with the instance.
inline constexpr uint32_t QEV_S3D_CONVERSION_ERROR_CONVERT_BUSY = 0x80B40018;

// Submits the work for the eyes that are not null, and returns without waiting for it. If the
// driver refuses the submission, this returns the driver's error, and the instance stays usable.
//
// The records may change at once. The work memory, the input picture and the targets' pixels belong
// to the GPU until it has finished, so each conversion in flight needs work memory of its own. The
// work starts from the driver's initial state and does not restore the one before it.
extern "C" QEV_EXPORT uint32_t qevS3dConversionConvert(QevS3dConversionHandle handle,
                                                       const QevS3dConversionMemory* workMemory,
                                                       const QevS3dConversionInput* input,
                                                       const QevS3dConversionParam* param,
                                                       const QevS3dConversionOutput* left,
                                                       const QevS3dConversionOutput* right);

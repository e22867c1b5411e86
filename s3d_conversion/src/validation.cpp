/*
 * Turns the caller's records into one status: kOk, or the code of the first check that fails. The
 * memory and output checks are written once and take a table of codes, so instance and work
 * memory, or left and right eye, differ just in the table passed in. Numbers are held against
 * inclusive ranges, pictures against size ranges and a list of formats. A record's pointer is
 * tested for null before the record is read. Nothing is kept between calls.
 */
#include "src/validation.h"

#include <algorithm>
#include <array>
#include <span>

#include "qev/gpu/render_target.h"
#include "src/input_texture.h"

namespace qev::s3d {
namespace {

constexpr std::array kInputFormats = {kFormatR8G8B8A8, kFormatB8G8R8A8, kFormatR5G6B5,
                                      kFormatB5G5R5A1, kFormatB5G5R5X1, kFormatR4G4B4A4,
                                      kFormatB4G4R4X4};
// Unlike the input list, this one takes the float format and leaves out the 16-bit ones:
// kFormatR5G6B5 can be read from but not drawn to.
constexpr std::array kTargetFormats = {kFormatR8G8B8A8, kFormatB8G8R8A8, kFormatR16G16B16A16Float};

// Closed at both ends, so min and max themselves pass.
template <typename T>
struct Range {
  // False for NaN.
  constexpr bool holds(T value) const { return value >= min && value <= max; }

  T min;
  T max;
};

constexpr Range<uint32_t> kWidths = {kMinWidth, kMaxWidth};
constexpr Range<uint32_t> kHeights = {kMinHeight, kMaxHeight};
// One range can cover the presets because their numbers are consecutive. kModeCustom lies outside
// it, and validateParam handles it separately.
constexpr Range<uint32_t> kPresetModes = {kModePreset1, kModePreset4};
constexpr Range<float> kScreenSizes = {10.0f, 1000.0f};
constexpr Range<float> kScales = {0.0f, 5.0f};
constexpr Range<float> kAngles = {0.0f, 20.0f};
constexpr Range<float> kGains = {0.0f, 5.0f};
constexpr Range<float> kGammaReductions = {0.0f, 5.0f};
constexpr Range<float> kShifts = {-5.0f, 5.0f};
// Unsigned, so a negative margin converted by the caller arrives as a huge number and fails the
// upper bound.
constexpr Range<uint32_t> kMargins = {0, 240};

// One set of codes serves both the CPU and the GPU region, so the code does not tell which of the
// two was refused.
struct MemoryErrors {
  uint32_t pointer;
  uint32_t address;
  uint32_t size;
};

constexpr MemoryErrors kInstanceErrors = {QEV_S3D_CONVERSION_ERROR_CREATE_INVALID_MEMORY_POINTER,
                                          QEV_S3D_CONVERSION_ERROR_CREATE_INVALID_MEMORY_ADDRESS,
                                          QEV_S3D_CONVERSION_ERROR_CREATE_MEMORY_TOO_SMALL};
constexpr MemoryErrors kWorkErrors = {QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_WORK_MEMORY_POINTER,
                                      QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_WORK_MEMORY_ADDRESS,
                                      QEV_S3D_CONVERSION_ERROR_CONVERT_WORK_MEMORY_TOO_SMALL};

// The codes for one eye, in the order in which validateOutput can return them.
struct OutputErrors {
  uint32_t targetPointer;
  uint32_t target;
  uint32_t rectangle;
};

constexpr OutputErrors kLeftErrors = {QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_LEFT_TARGET_POINTER,
                                      QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_LEFT_TARGET,
                                      QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_LEFT_RECT};
constexpr OutputErrors kRightErrors = {
    QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_RIGHT_TARGET_POINTER,
    QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_RIGHT_TARGET,
    QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_RIGHT_RECT};

uint32_t validateRegion(const void* address, uint64_t size, uint64_t needed,
                        const MemoryErrors& errors) {
  // A region of which nothing is needed passes even with a null address. Otherwise the address is
  // judged before the size: null with 767 of 768 bytes gives errors.address.
  if (needed != 0 && address == nullptr) {
    return errors.address;
  }
  // Compared in 64 bits; cut to 32, a size of 1 << 32 would look like 0.
  return size < needed ? errors.size : kOk;
}

uint32_t validateMemory(const QevS3dConversionMemory* memory, uint64_t cpuNeeded,
                        uint64_t gpuNeeded, const MemoryErrors& errors) {
  if (memory == nullptr) {
    return errors.pointer;
  }
  // The CPU region is settled before the GPU region is looked at, so a CPU size that is too small
  // wins over a null GPU address.
  const uint32_t cpuStatus = validateRegion(memory->cpuMemory, memory->cpuSize, cpuNeeded, errors);
  return cpuStatus != kOk ? cpuStatus
                          : validateRegion(memory->gpuMemory, memory->gpuSize, gpuNeeded, errors);
}

bool isValidPicture(uint32_t width, uint32_t height, uint32_t format,
                    std::span<const uint32_t> formats) {
  return kWidths.holds(width) && kHeights.holds(height) &&
         std::ranges::find(formats, format) != formats.end();
}

bool hasValidCustomFields(const QevS3dConversionParam& param) {
  return kScales.holds(param.customScale) && kAngles.holds(param.customAngle) &&
         kGains.holds(param.customGain) && kGammaReductions.holds(param.customGammaReduction) &&
         kShifts.holds(param.customShift) && kMargins.holds(param.customMarginPixels);
}

uint32_t validateOutput(const QevS3dConversionOutput* output, const OutputErrors& errors) {
  // A null output means that this eye is not wanted. validateOutputs has already refused the case
  // of both being null.
  if (output == nullptr) {
    return kOk;
  }
  const gpu::RenderTarget* target = output->renderTarget;
  if (target == nullptr) {
    return errors.targetPointer;
  }
  if (!isValidPicture(target->getWidth(), target->getHeight(), target->getDataFormat().value,
                      kTargetFormats)) {
    return errors.target;
  }
  // The rectangle may reach beyond the target: the renderer clips it.
  const bool fits = output->left < output->right && output->right <= kMaxWidth &&
                    output->top < output->bottom && output->bottom <= kMaxHeight;
  // left and top need no bound of their own, since they must be less than right and bottom.
  return fits ? kOk : errors.rectangle;
}

}  // namespace

uint32_t validateInstanceMemory(const QevS3dConversionMemory* memory,
                                const QevS3dConversionMemorySize& sizes) {
  return validateMemory(memory, sizes.instanceCpuSize, sizes.instanceGpuSize, kInstanceErrors);
}

uint32_t validateWorkMemory(const QevS3dConversionMemory* memory,
                            const QevS3dConversionMemorySize& sizes) {
  return validateMemory(memory, sizes.workCpuSize, sizes.workGpuSize, kWorkErrors);
}

uint32_t validateInput(const QevS3dConversionInput* input) {
  if (input == nullptr) {
    return QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_INPUT_POINTER;
  }
  // Built just to learn whether a descriptor can express the input, then dropped.
  // buildInputTexture stands last in the && chain, so it runs when address, size, format and pitch
  // already hold; a pitch of 239 for a width of 240 stops before it.
  gpu::Texture texture;
  const bool valid =
      input->address != 0 &&
      isValidPicture(input->width, input->height, input->dataFormat, kInputFormats) &&
      input->pitch >= input->width && buildInputTexture(&texture, TextureRequest::from(*input));
  return valid ? kOk : QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_INPUT;
}

uint32_t validateParam(const QevS3dConversionParam* param) {
  if (param == nullptr) {
    return QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_PARAM_POINTER;
  }
  // In a preset the custom fields may hold anything, even NaN, because they are looked at in
  // custom mode alone.
  const bool validMode =
      param->mode == kModeCustom ? hasValidCustomFields(*param) : kPresetModes.holds(param->mode);
  return validMode && kScreenSizes.holds(param->screenSizeInch)
             ? kOk
             : QEV_S3D_CONVERSION_ERROR_CONVERT_INVALID_PARAM;
}

uint32_t validateOutputs(const QevS3dConversionOutput* left, const QevS3dConversionOutput* right) {
  if (left == nullptr && right == nullptr) {
    return QEV_S3D_CONVERSION_ERROR_CONVERT_NO_OUTPUT;
  }
  // Where both eyes are wrong, the left one's error is reported.
  const uint32_t leftStatus = validateOutput(left, kLeftErrors);
  return leftStatus != kOk ? leftStatus : validateOutput(right, kRightErrors);
}

}  // namespace qev::s3d

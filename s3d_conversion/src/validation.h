// The checks of the caller's records. Each returns kOk or the library's error, and takes null.

#pragma once

#include <cstdint>

#include "qev/s3d/conversion.h"

namespace qev::s3d {

inline constexpr uint32_t kOk = 0;

uint32_t validateInstanceMemory(const QevS3dConversionMemory* memory,
                                const QevS3dConversionMemorySize& sizes);
uint32_t validateWorkMemory(const QevS3dConversionMemory* memory,
                            const QevS3dConversionMemorySize& sizes);
uint32_t validateInput(const QevS3dConversionInput* input);
uint32_t validateParam(const QevS3dConversionParam* param);
uint32_t validateOutputs(const QevS3dConversionOutput* left, const QevS3dConversionOutput* right);

}  // namespace qev::s3d

#include "services/session/loaded_image.h"

#include <utility>

#include "core/result.h"
#include "core/text.h"
#include "qev/platform/kernel.h"
#include "services/common/body_writer.h"

namespace qev::toolkit::zul {

int32_t LoadedImage::load(const SessionImage& image) {
  if (image.data != nullptr && image.size != 0) {
    bytes_ = bytesOf(image.data, image.size);
    return kOk;
  }
  RETURN_IF_FAILED(require(isTerminated(image.path)));
  return readFile(image.path);
}

int32_t LoadedImage::readFile(const char* path) {
  kernel::FileStatus status;
  RETURN_IF_FAILED(kernel::getFileStatus(path, &status));
  RETURN_IF_FAILED(require(std::cmp_less_equal(status.size, SessionImage::kMaxSize),
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_IMAGE_TOO_LARGE));

  fileContents_.reset(static_cast<char*>(MemoryManager::allocate(SessionImage::kMaxSize)));
  RETURN_IF_FAILED(requireAllocated(fileContents_));
  const int32_t file = kernel::openFile(path);
  RETURN_IF_FAILED(require(file >= 0, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_IMAGE));
  const int64_t size = kernel::readFile(file, fileContents_.get(), SessionImage::kMaxSize);
  kernel::closeFile(file);
  RETURN_IF_FAILED(require(size >= 0, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_IMAGE));

  bytes_ = bytesOf(fileContents_.get(), size);
  return kOk;
}

}  // namespace qev::toolkit::zul

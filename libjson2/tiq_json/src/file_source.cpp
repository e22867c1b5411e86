/*
 * Serves a file byte by byte from a block buffer, asking the kernel for more when the position
 * reaches the filled length. Opening reports nothing itself: its result stays in the descriptor
 * until the first refill turns it into an error.
 */
#include "file_source.h"

#include "allocation.h"
#include "qev/common/return_if_failed.h"
#include "qev/json/errors.h"
#include "qev/platform/kernel.h"

namespace qev::Json {

FileSource::FileSource(size_t bufferSize)
    : buffer_(static_cast<char*>(memAlloc(bufferSize))), bufferSize_(bufferSize) {}

FileSource::~FileSource() {
  if (descriptor_ >= 0) {
    kernel::closeFile(descriptor_);
  }
  memFree(buffer_);
}

void FileSource::open(const char* path) { descriptor_ = kernel::openFile(path); }

int32_t FileSource::read(char* byte, void* self) {
  auto& file = *static_cast<FileSource*>(self);
  if (file.position_ == file.filled_) {
    RETURN_IF_FAILED(file.refill());
  }
  *byte = file.buffer_[file.position_++];
  return 0;
}

int32_t FileSource::refill() {
  if (descriptor_ == kNotOpened) {
    return QEV_JSON_ERROR_NOT_INITIALIZED;
  }
  if (descriptor_ < 0) {
    return descriptor_ == kernel::kErrorNotFound ? QEV_JSON_ERROR_FILE_NOT_FOUND : descriptor_;
  }
  const int64_t count = kernel::readFile(descriptor_, buffer_, bufferSize_);
  if (count < 0) {
    // Kept as well as returned, because parseFromFile() asks for it after a parse that seemed to
    // succeed.
    readError_ = static_cast<int32_t>(count);
    return readError_;
  }
  filled_ = count;
  position_ = 0;
  // At the end of the file both counters are 0, so a further read() comes back here rather than
  // serving old bytes.
  return count == 0 ? QEV_JSON_ERROR_PARSE : 0;
}

}  // namespace qev::Json

// A file as the parser's read function sees it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qev::Json {

class FileSource {
 public:
  explicit FileSource(size_t bufferSize);
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource();

  bool hasBuffer() const { return buffer_ != nullptr; }
  // A failure shows in the first read().
  void open(const char* path);
  // A Parser::ReadFunction.
  static int32_t read(char* byte, void* self);
  // The kernel's code if reading the open file failed, else 0.
  int32_t readError() const { return readError_; }

 private:
  static constexpr int32_t kNotOpened = -1;

  int32_t refill();

  int32_t descriptor_ = kNotOpened;  // or the kernel's code, if opening failed
  char* buffer_;
  size_t bufferSize_;
  size_t filled_ = 0;
  size_t position_ = 0;
  int32_t readError_ = 0;
};

}  // namespace qev::Json

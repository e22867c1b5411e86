#pragma once

#include <cstdint>
#include <string_view>

#include "core/memory_manager.h"
#include "qev/toolkit/session_records.h"

namespace qev::toolkit::zul {

// The bytes of a SessionImage: its own, or those of its file, which this keeps in the library pool.
class LoadedImage {
 public:
  // SessionImage tells the errors.
  int32_t load(const SessionImage& image);

  std::string_view bytes() const { return bytes_; }

 private:
  int32_t readFile(const char* path);

  PoolBlock<char> fileContents_;
  std::string_view bytes_;
};

}  // namespace qev::toolkit::zul

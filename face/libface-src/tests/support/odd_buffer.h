#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qev::face::test {

// Bytes at an odd address that end where their heap block does, so that the sanitizers see both an
// aligned access and an overrun. For work memory and for models.
class OddBuffer {
 public:
  explicit OddBuffer(size_t size, uint8_t fill = 0xa5) : storage_(size + 1, fill) {}
  explicit OddBuffer(const std::vector<uint8_t>& contents) : OddBuffer(contents.size()) {
    std::copy(contents.begin(), contents.end(), data());
  }

  uint8_t* data() { return storage_.data() + 1; }
  const uint8_t* data() const { return storage_.data() + 1; }
  int32_t size() const { return static_cast<int32_t>(storage_.size() - 1); }
  std::vector<uint8_t> contents() const { return {data(), data() + size()}; }

 private:
  std::vector<uint8_t> storage_;
};

}  // namespace qev::face::test

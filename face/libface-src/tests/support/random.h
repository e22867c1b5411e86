#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace qev::face::test {

// The same numbers with every standard library, which its distributions do not promise.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}

  // Both bounds are included.
  int32_t between(int32_t low, int32_t high) {
    return low + static_cast<int32_t>(engine_() % static_cast<uint32_t>(high - low + 1));
  }

  float real(float low, float high) {
    constexpr int32_t kSteps = 1 << 16;
    return low + (high - low) * static_cast<float>(between(0, kSteps)) / kSteps;
  }

  std::vector<uint8_t> bytes(size_t count) {
    std::vector<uint8_t> values(count);
    for (uint8_t& value : values) {
      value = static_cast<uint8_t>(engine_());
    }
    return values;
  }

 private:
  std::mt19937 engine_;
};

}  // namespace qev::face::test

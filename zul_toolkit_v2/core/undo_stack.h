#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/result.h"

namespace qev::toolkit::zul {

// The steps that take down what start-up has built so far. A failed start-up and termination are
// the same walk, so they cannot drift apart.
class UndoStack {
 public:
  using Undo = int32_t (*)();

  // Passes on the result of a step, and remembers how to undo the step if it succeeded.
  [[nodiscard]] int32_t record(int32_t result, Undo undo) {
    if (result >= 0) {
      steps_[count_++] = undo;
    }
    return result;
  }

  // Undoes every step, the newest first. Returns the last failure, or 0.
  int32_t unwind() {
    int32_t lastFailure = kOk;
    while (count_ > 0) {
      if (const int32_t result = steps_[--count_](); result < 0) {
        lastFailure = result;
      }
    }
    return lastFailure;
  }

 private:
  static constexpr size_t kMaxSteps = 8;

  std::array<Undo, kMaxSteps> steps_{};
  size_t count_ = 0;
};

}  // namespace qev::toolkit::zul

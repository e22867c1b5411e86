// One fuzzer serves every model format. An input chooses a format and one of its valid models,
// damages that, and supplies the arguments of the calls. A format joins with a file of its own:
//
//   const bool registered = addFormat({.makeModels = makeModels, .run = run});
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "qev/face/types.h"
#include "support/blob_writer.h"
#include "support/drawing.h"
#include "support/odd_buffer.h"

namespace qev::face::fuzz {

// Most values come from the range that gets past the argument checks; now and then one is wild.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data, size) {}

  int32_t choice(int32_t low, int32_t high) { return data_.ConsumeIntegralInRange(low, high); }
  int32_t integer(int32_t low, int32_t high);
  float real(float low, float high);  // the wild ones include infinities and NaN

  test::Image image(int32_t maxSide);  // with a drawn face; small ones keep the fuzzer fast
  FaceRecord face();

  // Overwrites a few bytes or words. For models, and for records that the game holds.
  void damage(std::vector<uint8_t>& bytes);

  // A damaged copy that still keeps the game's promise to hold as many bytes as its header says.
  test::OddBuffer damagedModel(test::Blob model);

 private:
  bool wild() { return data_.ConsumeIntegral<uint8_t>() >= 0xf0; }

  FuzzedDataProvider data_;
};

// Exactly the queried size; a few bytes for a query that failed. Empty if that is too large to try.
std::optional<test::OddBuffer> workMemory(uint32_t queriedSize);

// Aborts, which is how a fuzzer reports.
void require(bool condition, const char* promise);

struct Format {
  std::vector<test::Blob> (*makeModels)();  // called once
  void (*run)(Input& input, void* model);
};

// Returns true, to initialise a static.
bool addFormat(const Format& format);

}  // namespace qev::face::fuzz

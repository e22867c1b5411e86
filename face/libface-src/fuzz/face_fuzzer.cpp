/*
 * Turns the fuzzer's raw bytes into calls of the library. The first call of the entry point
 * collects valid models from the registered formats, so a format must be added before then. Each
 * input picks one of these seeds, damages a copy of its model and hands that to the format's run,
 * which draws its arguments from what is left of the same bytes. Afterwards the model may differ
 * from its damaged state only if its prepared field changed too.
 */
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_format.h"

namespace qev::face::fuzz {
namespace {

constexpr int32_t kMaxEdits = 6;
constexpr int32_t kHeaderSize = test::kPayloadOffset;

// A local static is built on first use, so formats can add themselves from static initialisers of
// other source files, whose order is not fixed.
std::vector<Format>& formats() {
  static std::vector<Format> all;
  return all;
}

// The format points into the vector of formats(), so adding one after the seeds are made could
// leave it dangling.
struct Seed {
  test::Blob model;
  const Format* format;
};

std::vector<Seed> makeSeeds() {
  std::vector<Seed> seeds;
  for (const Format& format : formats()) {
    for (test::Blob& model : format.makeModels()) {
      seeds.push_back({std::move(model), &format});
    }
  }
  return seeds;
}

// A model that knows its own address can pass for prepared. No file does, but libFuzzer watches
// comparisons and can learn it.
bool holdsOwnAddress(const test::OddBuffer& model) {
  const auto start = reinterpret_cast<uintptr_t>(model.data());
  for (size_t offset = 0; offset + sizeof(uintptr_t) <= size_t(model.size()); ++offset) {
    uintptr_t value;
    std::memcpy(&value, model.data() + offset, sizeof(value));
    // The subtraction is unsigned, so one comparison covers both ends: an address below the start
    // wraps to a huge value. For 100 bytes at 0x1000, 0x1064 still counts and 0xfff does not.
    if (value - start <= size_t(model.size())) {
      return true;
    }
  }
  return false;
}

}  // namespace

int32_t Input::integer(int32_t low, int32_t high) {
  return wild() ? data_.ConsumeIntegral<int32_t>() : choice(low, high);
}

float Input::real(float low, float high) {
  if (wild()) {
    return std::bit_cast<float>(data_.ConsumeIntegral<uint32_t>());
  }
  // A byte gives 255 even steps with both ends included: between 0 and 1, 51 gives 0.2.
  return low + (high - low) * data_.ConsumeIntegral<uint8_t>() / 255;
}

test::Image Input::image(int32_t maxSide) {
  // Counts down from the largest side, because an exhausted input yields the low bound of each
  // choice and so still gets a full-size image.
  const int32_t width = maxSide - choice(0, maxSide - 1);
  const int32_t height = maxSide - choice(0, maxSide - 1);
  test::Image image = test::noisyBackground(width, height, 1, choice(0, 3));
  // Needs a maxSide of at least 24, or the range would be upside down. The face can be larger than
  // the image.
  test::drawFace(image, {{width / 2.0f, height / 2.0f}, float(choice(24, maxSide))});
  return image;
}

FaceRecord Input::face() {
  return {real(-0.5f, 1), real(-0.5f, 1), real(0, 2),  real(0, 2),
          real(-1, 1),    real(-1, 1),    real(-1, 1), 1};
}

void Input::damage(std::vector<uint8_t>& bytes) {
  const auto size = static_cast<int32_t>(bytes.size());
  for (int32_t edits = choice(0, kMaxEdits); edits > 0; --edits) {
    if (choice(0, 1) == 0) {
      const int32_t offset = choice(0, size - 1);
      bytes[offset] = data_.ConsumeIntegral<uint8_t>();
    } else {
      // Needs at least 4 bytes. The last offset leaves room for the whole word: 10 bytes allow up
      // to 6, and so do 11.
      const int32_t offset = 2 * choice(0, size / 2 - 2);  // no field lies at an odd offset
      test::writeI32(bytes, offset, integer(-2, 140));
    }
  }
}

test::OddBuffer Input::damagedModel(test::Blob model) {
  if (wild()) {
    model = test::resized(model, choice(kHeaderSize, static_cast<int32_t>(model.size())));
  }
  damage(model);
  const auto size = static_cast<int32_t>(model.size());
  // Only a size beyond the real one is lowered. A smaller or negative one promises no bytes that
  // are absent, so it stays as a case to test.
  if (test::readI32(model.data(), test::kTotalSizeOffset) > size) {
    test::writeI32(model, test::kTotalSizeOffset, size);
  }
  // The address test must look at this copy, since its address is the one that the library will
  // see.
  test::OddBuffer placed(model);
  if (test::readI32(model.data(), test::kPreparedOffset) != 0 && holdsOwnAddress(placed)) {
    std::memset(placed.data() + test::kPreparedOffset, 0, sizeof(int32_t));
  }
  return placed;
}

std::optional<test::OddBuffer> workMemory(uint32_t queriedSize) {
  constexpr uint32_t kLargest = 4 << 20;
  constexpr uint32_t kToken = 16;
  // A damaged header can ask for any amount, so a query above 4 MiB is given up.
  if (queriedSize > kLargest) {
    return std::nullopt;
  }
  return test::OddBuffer(queriedSize != 0 ? queriedSize : kToken);
}

void require(bool condition, const char* promise) {
  if (!condition) {
    std::fprintf(stderr, "Broken: %s\n", promise);
    std::abort();
  }
}

bool addFormat(const Format& format) {
  formats().push_back(format);
  return true;
}

}  // namespace qev::face::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qev::face;
  static const std::vector<fuzz::Seed> seeds = fuzz::makeSeeds();
  fuzz::Input input(data, size);
  const fuzz::Seed& seed = seeds[input.choice(0, static_cast<int32_t>(seeds.size()) - 1)];
  test::OddBuffer model = input.damagedModel(seed.model);
  // Taken after the damage, so that the comparison below sees only what run() changes.
  const test::Blob before = model.contents();
  seed.format->run(input, model.data());
  const bool newlyPrepared = test::readI32(model.data(), test::kPreparedOffset) !=
                             test::readI32(before.data(), test::kPreparedOffset);
  fuzz::require(newlyPrepared || model.contents() == before, "only preparation changes a model");
  return 0;
}

// The allocator and the fixtures that the JSON tests share.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qev/host/faults.h"
#include "qev/json/json.h"

namespace qev::Json::test {

// The process heap, with counts and with failures on demand.
class TestAllocator : public Allocator {
 public:
  // Refuses the n-th allocation from now, counted from 1, and all later ones too if `forGood`.
  void failAt(int nth, bool forGood = false) {
    firstFailure_ = requests + nth;
    forGood_ = forGood;
    refused = 0;
    notified = 0;
  }
  void exhaust() { failAt(1, /*forGood=*/true); }
  void recover() { firstFailure_ = 0; }

  void* allocate(size_t size, void*) override {
    const int request = ++requests;
    if (firstFailure_ != 0 && (forGood_ ? request >= firstFailure_ : request == firstFailure_)) {
      ++refused;
      return nullptr;
    }
    ++liveBlocks;
    return std::malloc(size);
  }
  void deallocate(void* block, void*) override {
    liveBlocks -= block ? 1 : 0;
    std::free(block);
  }
  void notifyError(int32_t code, size_t, void*) override {
    EXPECT_EQ(code, QEV_JSON_ERROR_NOMEM);
    ++notified;
  }

  std::atomic<int> requests = 0;
  std::atomic<int> liveBlocks = 0;
  std::atomic<int> refused = 0;
  std::atomic<int> notified = 0;

 private:
  int firstFailure_ = 0;
  bool forGood_ = false;
};

// Starts the library as the toolkit does, and checks at the end that nothing is left.
class JsonTest : public testing::Test {
 protected:
  void SetUp() override { restart(kGeometricGrowth); }
  void TearDown() override {
    library_.terminate();
    EXPECT_EQ(allocator_.liveBlocks, 0);
    EXPECT_THAT(host::liveHandles(), testing::IsEmpty());
  }

  void restart(int32_t growthMode, uint64_t fileBufferSize = 5120) {
    library_.terminate();
    ASSERT_EQ(library_.initialize({&allocator_, nullptr, fileBufferSize}, growthMode), 0);
  }
  void restartInParameterMode(SpecialFloatMode mode) {
    library_.terminate();
    InitParams params;
    params.setAllocator(&allocator_, nullptr);
    params.setSpecialFloatMode(mode);
    ASSERT_EQ(library_.initialize(params), 0);
  }

  TestAllocator allocator_;
  Initializer library_;
};

inline int32_t parse(Value& root, std::string_view text) {
  return Parser::parseFromMemory(root, text.data(), text.size());
}

// The root of a text that must parse.
struct Tree : Value {
  explicit Tree(std::string_view text) { EXPECT_EQ(parse(*this, text), 0) << text; }
  using Value::operator=;
};

inline std::string textOf(const Value& value) {
  String text;
  EXPECT_EQ(value.serialize(text), 0);
  return std::string(text.view());
}

}  // namespace qev::Json::test

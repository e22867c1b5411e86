/*
 * Gives the tests caller-owned memory that shows stray writes, and a fixture that creates an
 * instance in it. CallerMemory puts a known byte on both sides of its GPU region, and the fixture
 * looks at those margins after the test body. Conversions go through convertAndWait, which lets
 * the GPU finish before its faults are read.
 */
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "qev/host/gpu.h"
#include "qev/host/kernel.h"
#include "qev/s3d/conversion.h"

namespace qev::s3d::test {

// Memory of exactly the sizes that the library asks for, and not cleared. The GPU region starts
// where the renderer's share of it needs the most padding.
class CallerMemory {
 public:
  static constexpr std::byte kDirt{0xCD};
  // 88 plus the instance's own 176 bytes is 264, which is 8 past a multiple of 256 and so leaves
  // 248 bytes to pad.
  static constexpr size_t kGpuOffset = 88;

  static CallerMemory forInstance() { return {768, 1712}; }
  // With no CPU bytes the vector is empty and its address may be null, which the library has to
  // accept.
  static CallerMemory forWork() { return {0, 706'264}; }

  const QevS3dConversionMemory& record() const { return record_; }

  bool staysWithinGpuRegion() const {
    const std::span<std::byte> all = gpu_.as<std::byte>();
    return std::ranges::count(all.first(kGpuOffset), kDirt) == kGpuOffset &&
           std::ranges::count(all.last(kGuardBytes), kDirt) == kGuardBytes;
  }

 private:
  static constexpr size_t kGuardBytes = 512;

  CallerMemory(size_t cpuSize, size_t gpuSize)
      : cpu_(cpuSize, kDirt),
        gpu_(kGpuOffset + gpuSize + kGuardBytes),
        record_{cpu_.data(), cpuSize, gpu_.data() + kGpuOffset, gpuSize} {
    std::ranges::fill(gpu_.as<std::byte>(), kDirt);
  }

  std::vector<std::byte> cpu_;
  host::GpuMemory gpu_;
  // Declared last: its initialiser takes addresses from cpu_ and gpu_, and members are built in
  // order of declaration.
  QevS3dConversionMemory record_;
};

inline QevS3dConversionParam preset(uint32_t mode, float screenSizeInch = 40) {
  return {mode, screenSizeInch, 0, 0, 0, 0, 0, 0};
}

// Starts with an instance.
class ConversionTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(qevS3dConversionCreate(&instance_.record(), &handle_), 0u); }

  void TearDown() override {
    EXPECT_TRUE(instance_.staysWithinGpuRegion());
    EXPECT_TRUE(work_.staysWithinGpuRegion());
  }

  static void finishGpuWork() {
    ASSERT_TRUE(host::waitUntilGpuIdle());
    EXPECT_THAT(host::takeGpuFaults(), testing::IsEmpty());
  }

  void convertAndWait(const QevS3dConversionInput& input, const QevS3dConversionParam& param,
                      const QevS3dConversionOutput* left, const QevS3dConversionOutput* right) {
    EXPECT_EQ(qevS3dConversionConvert(handle_, &work_.record(), &input, &param, left, right), 0u);
    finishGpuWork();
  }

  const CallerMemory instance_ = CallerMemory::forInstance();
  const CallerMemory work_ = CallerMemory::forWork();
  QevS3dConversionHandle handle_ = 0;
};

}  // namespace qev::s3d::test

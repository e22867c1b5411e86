/*
 * Notes whether --enhanced-gpu is the first argument left once GoogleTest has removed its own, and
 * sets the host's GPU mode before any test runs.
 */
#include "both_modes.h"

#include <gtest/gtest.h>

#include <string_view>

#include "qev/host/kernel.h"

namespace {

bool enhancedMode = false;

}  // namespace

bool qev::gpu::test::runsInEnhancedMode() { return enhancedMode; }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  enhancedMode = argc > 1 && std::string_view(argv[1]) == "--enhanced-gpu";
  qev::host::setEnhancedGpuMode(enhancedMode);
  return RUN_ALL_TESTS();
}

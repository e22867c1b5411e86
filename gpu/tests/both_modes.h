// The GPU layer asks for the GPU mode once and keeps the answer, so a test program made with
// qev_add_gpu_test() runs twice: as it is, and with --enhanced-gpu.

#pragma once

namespace qev::gpu::test {

// Which of the two runs this is, independently of what the GPU layer makes of it.
bool runsInEnhancedMode();

}  // namespace qev::gpu::test

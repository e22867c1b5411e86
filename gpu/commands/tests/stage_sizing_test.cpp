// Patch counts read from whole hull stage headers, where the registers follow the common part.

#include <gtest/gtest.h>

#include <array>
#include <bit>

#include "qev/gpu/pipeline_stage_headers.h"
#include "qev/gpu/stage_sizing.h"

namespace qev::gpu::test {
namespace {

using HeaderWords = std::array<uint32_t, sizeof(HsStageHeader) / 4>;
using LocalWords = std::array<uint32_t, sizeof(LsStageHeader) / 4>;

constexpr uint32_t kProgramBytes = 256;
constexpr uint32_t kOffchipLds = 1 << 7;  // of the hull stage's RSRC2
constexpr uint32_t kAvailableVgprs = 256;

// 4 input control points of 48 bytes; 2 x 16 + 4 x 64 bytes of output; 4 threads a patch.
HeaderWords hullHeader(uint32_t vgprs, uint32_t rsrc2) {
  HsStageHeader header{};
  header.common.sizeAndSlots = kProgramBytes;
  header.registers.program.rsrc1 = ProgramRegisters::encodeRegisterCounts(vgprs, 8);
  header.registers.program.rsrc2 = rsrc2;
  header.info = {.numInputControlPoints = 4,
                 .outputControlPointBytes = 64,
                 .numPatchConstants = 2,
                 .numOutputControlPoints = 4,
                 .threadsPerPatch = 4,
                 .reserved = 0,
                 .lastConstant = 0};
  return std::bit_cast<HeaderWords>(header);
}

TEST(StageSizing, HullPatchesFollowTheProgramRegisters) {
  LsStageHeader local{};
  local.controlPointBytes = 48;
  const LocalWords localWords = std::bit_cast<LocalWords>(local);

  // Worked by hand. 256 points make 64 patches in all, and the total is whole groups of them. A
  // group holds at most 32768 / 288 = 113 patches for their output, the threads of up to 4 waves
  // of 64 that the VGPRs allow, and what the LDS holds at 480 bytes a patch, or at 192 when the
  // output goes off chip.
  const struct {
    uint32_t vgprs, rsrc2, ldsBytes, total, perGroup;
  } kCases[] = {
      {128, 0, 65536, 64, 32},         // 2 waves of 16 patches
      {4, kOffchipLds, 9600, 50, 50},  // 9600 / 192
      {4, 0, 9600, 60, 20},            // 9600 / 480
  };
  for (const auto& c : kCases) {
    const HeaderWords hull = hullHeader(c.vgprs, c.rsrc2);
    uint32_t total = 0;
    uint32_t perGroup = 0;
    computeHsPatchCounts(&total, &perGroup, kAvailableVgprs, c.ldsBytes, localWords.data(),
                         hull.data());
    EXPECT_EQ(total, c.total) << c.vgprs << " VGPRs, " << c.ldsBytes << " bytes";
    EXPECT_EQ(perGroup, c.perGroup) << c.vgprs << " VGPRs, " << c.ldsBytes << " bytes";
  }
}

}  // namespace
}  // namespace qev::gpu::test

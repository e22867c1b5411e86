/*
 * Carries out attribute interpolation, texture sampling and exports. Interpolation reads the stage
 * ports and exports fill them, so both reject a wave that has none, while sampling takes its
 * descriptors from scalar registers and needs no ports. Interpolation and sampling write through
 * the helper that respects the active lanes.
 */
#include <array>
#include <bit>

#include "gpu/drawing/sampler.h"
#include "gpu/shader/interpreter.h"
#include "gpu/shader/stage_ports.h"

namespace qev::host::software_gpu {

void Interpreter::executeVintrp(uint32_t word) {
  constexpr Bits kBarycentricRegister{0, 8};
  constexpr Bits kChannel{8, 2};
  constexpr Bits kAttribute{10, 6};
  constexpr Bits kStep{16, 2};  // 0 for v_interp_p1_f32, 1 for v_interp_p2_f32.
  constexpr Bits kDestination{18, 8};

  const uint32_t step = kStep(word);
  if (step > 1) {
    reject("unknown interpolation");
  }
  if (ports_ == nullptr || kAttribute(word) >= ports_->attributes.size()) {
    reject("the wave has no such attribute");
  }
  if (wave_.scalars[Wave::kM0] != StagePorts::kPrimitiveMask) {
    reject("m0 does not hold the primitive mask");
  }
  const StagePorts::Attribute& attribute = ports_->attributes[kAttribute(word)];
  const float slope = attribute.towardsOtherCorners[step][kChannel(word)];
  const Lanes& barycentrics = vectorRegister(kBarycentricRegister(word));

  // The first step starts from the attribute at the first corner, the second from what the
  // destination already holds. So they must run in order on one destination: a corner value of 1,
  // slopes 2 and 4 and barycentrics 0.5 and 0.25 give 2, then 3.
  Lanes sums = vectorRegister(kDestination(word));
  if (step == 0) {
    sums.fill(std::bit_cast<uint32_t>(attribute.atFirstCorner[kChannel(word)]));
  }
  for (uint32_t lane = 0; lane < kWaveLanes; ++lane) {
    sums[lane] = std::bit_cast<uint32_t>(slope * asFloat(barycentrics[lane]) + asFloat(sums[lane]));
  }
  writeVector(kDestination(word), sums);
}

void Interpreter::executeMimg(uint32_t word) {
  constexpr Bits kChannelMask{8, 4};
  constexpr Bits kUnnormalised{12};
  constexpr Bits kFurtherOptions{14, 4};  // An array, a short descriptor, residency reports.
  constexpr Bits kOp{18, 7};
  constexpr Bits kAddressRegister{0, 8};
  constexpr Bits kDataRegister{8, 8};
  constexpr Bits kTextureQuad{16, 5};
  constexpr Bits kSamplerQuad{21, 5};
  constexpr uint32_t kSampleLevelZero = 0x27;

  const uint32_t second = fetch();
  if (kOp(word) != kSampleLevelZero || kUnnormalised(word) != 0 || kFurtherOptions(word) != 0) {
    reject("unsupported image access");
  }
  const Sampler sampler(scalarRegisters(4 * kTextureQuad(second), 8),
                        scalarRegisters(4 * kSamplerQuad(second), 4));
  const Lanes& across = vectorRegister(kAddressRegister(second));
  const Lanes& down = vectorRegister(kAddressRegister(second) + 1);

  // All lanes are sampled before a register is written, because the destinations may include the
  // coordinate registers, which `across` and `down` refer to.
  std::array<Lanes, 4> channels = {};
  for (uint32_t lane = 0; lane < kWaveLanes; ++lane) {
    if (isSet(activeLanes(), lane)) {
      const Vector4 color = sampler.sample(asFloat(across[lane]), asFloat(down[lane]));
      for (size_t i = 0; i < color.size(); ++i) {
        channels[i][lane] = std::bit_cast<uint32_t>(color[i]);
      }
    }
  }
  uint32_t destination = kDataRegister(second);
  for (uint32_t i = 0; i < channels.size(); ++i) {
    if (isSet(kChannelMask(word), i)) {
      // Chosen channels are packed without gaps: mask 0b1010 puts channels 1 and 3 into the first
      // two destination registers.
      writeVector(destination++, channels[i]);
    }
  }
}

void Interpreter::executeExp(uint32_t word) {
  constexpr Bits kChannelMask{0, 4};
  constexpr Bits kTarget{4, 6};
  constexpr Bits kCompressed{10};
  constexpr Bits kDone{11};
  constexpr uint32_t kAllChannels = 0xF;

  const uint32_t sources = fetch();
  if (ports_ == nullptr || kChannelMask(word) != kAllChannels) {
    reject("only a vertex or a pixel wave exports, and then all four channels");
  }
  // The first export to a target creates its entry, and a later one to the same target replaces
  // it.
  StagePorts::Export& exported = ports_->exports[kTarget(word)];
  exported.compressed = kCompressed(word) != 0;
  exported.done = kDone(word) != 0;
  for (uint32_t i = 0; i < exported.values.size(); ++i) {
    // Byte i of the second word names the register for value i. The whole register is copied,
    // inactive lanes included.
    exported.values[i] = vectorRegister(Bits{8 * i, 8}(sources));
  }
}

}  // namespace qev::host::software_gpu

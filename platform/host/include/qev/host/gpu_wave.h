// The software GPU's shader interpreter, for tests that run a routine by itself.
//
// It runs straight-line shader code; anything but these instructions is a fault:
//
//   s_mov_b32 s_or_b64 s_swappc_b64 s_setpc_b64 s_waitcnt s_nop s_endpgm
//   s_load_dwordx4 s_buffer_load_dwordx16
//   v_mov_b32 v_add_i32 v_cndmask_b32 v_cvt_pkrtz_f16_f32 v_cmp_{lt,le,gt,ge}_f32
//   v_{add,sub,subrev,mul,mac,mad,med3,rcp,log,exp}_f32, with literals, abs, neg and clamp
//   buffer_load_format_{x,xy,xyz,xyzw} buffer_store_format_xyz buffer_store_dword
//   image_sample_lz, and within a draw v_interp_p1_f32 v_interp_p2_f32 exp
//
// Loads complete at once, and buffer formats must have channels of 32 bits.

#pragma once

#include <array>
#include <cstdint>

#include "qev/platform/export.h"

namespace qev::host {

inline constexpr uint32_t kWaveLanes = 64;

using Lanes = std::array<uint32_t, kWaveLanes>;

// 64 threads that run in lock-step.
struct Wave {
  // Where the special registers lie among the scalars. The masks take two each.
  static constexpr uint32_t kVcc = 106;
  static constexpr uint32_t kM0 = 124;
  static constexpr uint32_t kExec = 126;

  uint64_t scalarPair(uint32_t first) const {
    return scalars[first] | uint64_t{scalars[first + 1]} << 32;
  }

  void setScalarPair(uint32_t first, uint64_t value) {
    scalars[first] = static_cast<uint32_t>(value);
    scalars[first + 1] = static_cast<uint32_t>(value >> 32);
  }

  // Switches the first `count` lanes on and the others off.
  void activateLanes(uint32_t count) {
    setScalarPair(kExec, count < kWaveLanes ? (uint64_t{1} << count) - 1 : ~uint64_t{0});
  }

  uint64_t programCounter = 0;
  std::array<uint32_t, 128> scalars = {};
  std::array<Lanes, 256> vectors = {};
};

// Runs on the caller's thread, up to an s_endpgm. False if it recorded a fault instead.
[[nodiscard]] QEV_EXPORT bool runWave(Wave& wave);

}  // namespace qev::host

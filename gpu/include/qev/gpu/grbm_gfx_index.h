// The register that decides which copies of a hardware unit the register writes and reads after it
// reach. Whoever narrows it must set it back to kBroadcast.

#pragma once

#include <cstdint>

#include "qev/gpu/bit_field.h"

namespace qev::gpu {

struct GrbmGfxIndex {
  using InstanceIndex = RegisterField<0, 8>;
  using ShIndex = RegisterField<8, 8>;   // The shader array.
  using SeIndex = RegisterField<16, 8>;  // The shader engine.
  using ShBroadcastWrites = RegisterFlag<29>;
  using InstanceBroadcastWrites = RegisterFlag<30>;
  using SeBroadcastWrites = RegisterFlag<31>;

  static constexpr uint32_t kBroadcast =
      SeBroadcastWrites::kMask | InstanceBroadcastWrites::kMask | ShBroadcastWrites::kMask;

  void setSeIndex(uint8_t se) { set<SeIndex, SeBroadcastWrites>(se, false); }
  void setSeBroadcast() { set<SeIndex, SeBroadcastWrites>(0, true); }
  void setShIndex(uint8_t sh) { set<ShIndex, ShBroadcastWrites>(sh, false); }
  void setShBroadcast() { set<ShIndex, ShBroadcastWrites>(0, true); }
  void setInstanceIndex(uint8_t index) {
    set<InstanceIndex, InstanceBroadcastWrites>(index, false);
  }
  void setInstanceBroadcast() { set<InstanceIndex, InstanceBroadcastWrites>(0, true); }

  uint32_t value = kBroadcast;

 private:
  template <class Index, class Broadcast>
  void set(uint8_t index, bool broadcast) {
    Index::set(value, index);
    Broadcast::set(value, broadcast);
  }
};
static_assert(sizeof(GrbmGfxIndex) == 4);

}  // namespace qev::gpu

// Formats, statuses and builders for the tests of descriptors and surface layout.

#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "qev/gpu/depth_render_target.h"
#include "qev/gpu/render_target.h"
#include "qev/gpu/texture.h"

namespace qev::gpu::test {

// Spelt out, so that a changed constant shows.
inline constexpr int32_t kInvalidSpec = 0x8EEE00FF;
inline constexpr int32_t kInvalidArgument = 0x80D30000;
inline constexpr int32_t kInconsistentTiling = 0x80D30001;

inline constexpr DataFormat kR8 = {0x204001};
inline constexpr DataFormat kR16 = {0x204002};
inline constexpr DataFormat kRgba8 = {0xFAC00A};
inline constexpr DataFormat kBgra8 = {0xF2E00A};
inline constexpr DataFormat kRgba16Float = {0xFAC70C};
inline constexpr DataFormat kRgba32Float = {0xFAC70E};
inline constexpr DataFormat kBc1 = {0xFAC023};
inline constexpr DataFormat kBc7 = {0xFAC029};
inline constexpr DataFormat kOneBit = {0x20403B};
inline constexpr DataFormat kDepth32 = {0x924704};
inline constexpr DataFormat kStencil8 = {0x924401};

inline constexpr GpuMode kBase = GpuMode::kBase;
inline constexpr GpuMode kEnhanced = GpuMode::kEnhanced;

constexpr PackedSizeAlign packed(uint32_t size, uint32_t align) {
  return uint64_t{align} << 32 | size;
}

// A descriptor with every bit set, which shows a word that a builder forgets.
template <typename Descriptor>
Descriptor poisoned() {
  Descriptor descriptor;
  descriptor.words.fill(~0u);
  return descriptor;
}

template <typename Descriptor, typename Spec>
Descriptor buildOrFail(const Spec& spec) {
  auto descriptor = poisoned<Descriptor>();
  EXPECT_EQ(descriptor.init(&spec), 0);
  return descriptor;
}

inline Texture texture(const TextureSpec& spec) { return buildOrFail<Texture>(spec); }

inline RenderTarget colorTarget(const RenderTargetSpec& spec) {
  return buildOrFail<RenderTarget>(spec);
}

inline DepthRenderTarget depthTarget(const DepthRenderTargetSpec& spec) {
  return buildOrFail<DepthRenderTarget>(spec);
}

// One way to spoil a spec that is otherwise accepted.
template <typename Spec>
struct Flaw {
  const char* what;
  void (*apply)(Spec&);
};

template <typename Descriptor, typename Spec>
void expectRefused(const Spec& sound, std::initializer_list<Flaw<Spec>> flaws) {
  Descriptor descriptor;
  EXPECT_EQ(descriptor.init(nullptr), kInvalidSpec);
  ASSERT_EQ(descriptor.init(&sound), 0);
  for (const Flaw<Spec>& flaw : flaws) {
    Spec spec = sound;
    flaw.apply(spec);
    EXPECT_EQ(descriptor.init(&spec), kInvalidSpec) << flaw.what;
  }
}

}  // namespace qev::gpu::test

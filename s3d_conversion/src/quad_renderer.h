#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "qev/gpu/buffer.h"
#include "qev/gpu/graphics_context.h"
#include "qev/gpu/render_target.h"
#include "qev/gpu/sampler.h"
#include "qev/gpu/shader_binary.h"
#include "src/input_texture.h"

namespace qev::s3d {

inline constexpr uint32_t kTriangleList = 4;  // a primitive type

// The CPU region takes the shaders' headers; the GPU region their code, the indices and the quad.
struct MemoryRegions {
  void* cpuAddress;
  uint32_t cpuSize;
  void* gpuAddress;
  uint32_t gpuSize;
};

struct RegionSizes {
  uint32_t cpu;
  uint32_t gpu;
};

struct QuadVertex {
  std::array<float, 3> position;
  std::array<float, 2> textureCoordinate;
};
static_assert(sizeof(QuadVertex) == 20);

// The first multiple of `alignment`, a power of two, from `offset` bytes behind `base` on.
std::byte* alignAddress(void* base, size_t offset, size_t alignment);

// Draws one textured quad over a rectangle of a target, with a pair of shaders that it keeps in the
// memory it was given last. The library has one of these, and one thread at a time may use it.
//
//   init, getMemorySize, setupMemory, then for each draw: the setters, draw
class QuadRenderer {
 public:
  static constexpr uint32_t kTextureSlots = 4;

  struct Description {
    const void* vertexBlob;
    const void* pixelBlob;
    bool externalVertexBuffer;  // the renderer then keeps and binds no vertices
    uint32_t constantSize;      // 0 for none
    uint32_t constantAlignment;
  };

  static QuadRenderer& getInstance();

  QuadRenderer() = default;
  QuadRenderer(const QuadRenderer&) = delete;
  QuadRenderer& operator=(const QuadRenderer&) = delete;
  // Unregisters the memory that was set up last.
  virtual ~QuadRenderer();
  // A renderer lives in memory that is not its own.
  static void operator delete(void*) {}

  virtual void init(const Description& description);
  // The regions may have any alignment.
  virtual RegionSizes getMemorySize() const;
  // Does not look at the sizes. Each call registers its memory under a new owner.
  virtual void setupMemory(const MemoryRegions& regions);

  // For the next draw only. A request that no descriptor can hold leaves the slot unused.
  virtual void setInputTexture(uint32_t slot, const TextureRequest& request);
  // There is one target, whatever the slot.
  virtual void setRenderTarget(uint32_t slot, gpu::GraphicsContext* context,
                               const gpu::RenderTarget* target);
  // Draws nothing if the command buffer has no room for the vertices or the constants.
  virtual void draw(gpu::GraphicsContext* context, uint32_t left, uint32_t top, uint32_t right,
                    uint32_t bottom);
  // For the next draw only, which copies the block.
  virtual void setConstants(const void* constants);
  virtual uint32_t getStatus() const { return 0; }
  // The texture coordinates run from (0, 0) at the top left to the two extents at the bottom right.
  // The target's size matters only in that four zeroes leave the quad as it is.
  virtual void setQuadRect(float uExtent, float vExtent, float targetWidth, float targetHeight);

 private:
  using Quad = std::array<QuadVertex, 4>;

  template <typename Header>
  struct Shader {
    void init(const void* binary);
    void install(void* headerAddress, void* programAddress, uint32_t owner, const char* name);

    const void* blob = nullptr;
    uint32_t headerSize = 0;
    uint32_t codeSize = 0;
    Header* header = nullptr;  // the installed copy
  };

  // quad_renderer_setup.cpp
  void initVertexShader(const void* blob);
  void initPixelShader(const void* blob);
  uint32_t getIndexBytes() const;
  uint32_t getVertexBytes() const;
  void installVertexShader(void* headerAddress, void* programAddress);
  void installPixelShader(void* headerAddress, void* programAddress);
  void installFetchShader(void* address);
  void installIndexList(void* address);
  void installVertexBuffers(void* address);

  // quad_renderer.cpp
  void pointVertexBuffersAt(const void* vertices);
  void setViewport(gpu::GraphicsContext* context, uint32_t left, uint32_t top, uint32_t right,
                   uint32_t bottom) const;
  void bindTextures(gpu::GraphicsContext* context) const;
  [[nodiscard]] bool bindVertices(gpu::GraphicsContext* context);
  void bindShaders(gpu::GraphicsContext* context) const;
  [[nodiscard]] bool bindConstants(gpu::GraphicsContext* context) const;
  void drawIndexList(gpu::GraphicsContext* context) const;
  void clearBindings();

  static constexpr std::array<uint16_t, 6> kIndices = {0, 1, 2, 1, 3, 2};

  // Fixed by init().
  Shader<gpu::VsStageHeader> vertexShader_;
  Shader<gpu::PsStageHeader> pixelShader_;
  uint32_t fetchShaderSize_ = 0;
  uint32_t indexBytes_ = 0;
  uint32_t vertexBytes_ = 0;
  uint32_t vertexBufferCount_ = 0;
  uint32_t constantSize_ = 0;
  uint32_t log2ConstantAlignment_ = 2;

  // Fixed by setupMemory().
  uint32_t owner_ = 0;
  uint32_t* fetchShader_ = nullptr;
  void* indexList_ = nullptr;
  void* vertexData_ = nullptr;

  // For the next draw.
  const void* constants_ = nullptr;
  std::array<gpu::Buffer, 2> vertexBuffers_ = {};  // positions, texture coordinates
  std::array<gpu::Texture, kTextureSlots> textures_ = {};
  std::array<gpu::Sampler, kTextureSlots> samplers_ = {};
  std::array<bool, kTextureSlots> used_ = {};
  uint32_t targetWidth_ = 0;
  uint32_t targetHeight_ = 0;
};

}  // namespace qev::s3d

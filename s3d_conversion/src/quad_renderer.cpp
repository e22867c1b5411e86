/*
 * Records the draw of one textured quad into a command buffer. The setters mostly store what the
 * next draw needs, though the render target goes to the context at once. The draw then sets the
 * viewport, binds textures and shaders, and copies the vertices and constants into memory from the
 * command buffer. Textures and constants are forgotten after each draw and must be set again,
 * while the quad and the target's size carry over.
 */
#include "src/quad_renderer.h"

#include <algorithm>
#include <cstring>

#include "qev/gpu/screen_viewport.h"

namespace qev::s3d {
namespace {

using gpu::DataFormat;
using gpu::GraphicsContext;
using gpu::ShaderStage;
using enum gpu::Selector;

// The selectors supply what the vertex does not store: w reads as 1, which makes each position a
// point.
constexpr DataFormat kPositionFormat =
    DataFormat::build(gpu::SurfaceFormat::k32_32_32, gpu::ChannelType::kFloat, kX, kY, kZ, kOne);
constexpr DataFormat kCoordinateFormat =
    DataFormat::build(gpu::SurfaceFormat::k32_32, gpu::ChannelType::kFloat, kX, kY, kZero, kOne);

constexpr gpu::Sampler kInputSampler = {{
    0x00000036,  // x and y clamp to the border, z wraps
    0x00FFF000,  // every level of detail
    0x05500000,  // bilinear within a level, the nearest of slices and levels
    0x00000000,  // the border is transparent black
}};

}  // namespace

void QuadRenderer::setInputTexture(uint32_t slot, const TextureRequest& request) {
  used_[slot] = buildInputTexture(&textures_[slot], request);
  samplers_[slot] = kInputSampler;
}

// The size is kept for setViewport(). Until the first call it is 0 by 0, which would clamp the
// scissor to nothing.
void QuadRenderer::setRenderTarget(uint32_t /*slot*/, GraphicsContext* context,
                                   const gpu::RenderTarget* target) {
  constexpr uint32_t kAllChannelsOfTarget0 = 0xF;
  context->setRenderTarget(0, target);
  context->setRenderTargetMask(kAllChannelsOfTarget0);
  targetWidth_ = target->getWidth();
  targetHeight_ = target->getHeight();
}

// Keeps only the pointer, so the block must stay alive and hold its final values until draw() has
// copied it.
void QuadRenderer::setConstants(const void* constants) {
  constants_ = constantSize_ != 0 ? constants : nullptr;
}

void QuadRenderer::setQuadRect(float uExtent, float vExtent, float targetWidth,
                               float targetHeight) {
  const bool allZero = uExtent == 0 && vExtent == 0 && targetWidth == 0 && targetHeight == 0;
  // With an external vertex buffer, vertexBytes_ is 0 and vertexData_ has no room behind it, so
  // nothing may be written there.
  if (allZero || vertexBytes_ < sizeof(Quad)) {
    return;
  }
  // The corners at y = -1 are the bottom of the picture, so they take vExtent. Corners 1 and 2
  // form the diagonal that the two triangles of kIndices share.
  const Quad quad = {{
      {{-1, -1, 0}, {0, vExtent}},
      {{1, -1, 0}, {uExtent, vExtent}},
      {{-1, 1, 0}, {0, 0}},
      {{1, 1, 0}, {uExtent, 0}},
  }};
  std::memcpy(vertexData_, &quad, sizeof(quad));
}

void QuadRenderer::draw(GraphicsContext* context, uint32_t left, uint32_t top, uint32_t right,
                        uint32_t bottom) {
  setViewport(context, left, top, right, bottom);
  bindTextures(context);
  const bool hasVertices = bindVertices(context);
  bindShaders(context);
  // If the vertices found no room, the constants are not tried. The bindings are cleared below
  // either way.
  if (hasVertices && bindConstants(context)) {
    drawIndexList(context);
  }
  clearBindings();
}

void QuadRenderer::setViewport(GraphicsContext* context, uint32_t left, uint32_t top,
                               uint32_t right, uint32_t bottom) const {
  gpu::setupScreenViewport(context, left, top, right, bottom, /*zScale=*/0.5f, /*zOffset=*/0.5f);
  // The GPU does not know the target's size: only the scissor keeps it inside.
  if (right > targetWidth_ || bottom > targetHeight_) {
    // The viewport itself stays, so the picture is cropped and not squeezed: 1900 to 2000 on a
    // target 1920 wide is cut to 1900 to 1920.
    context->setScreenScissor(std::min(left, targetWidth_), std::min(top, targetHeight_),
                              std::min(right, targetWidth_), std::min(bottom, targetHeight_));
  }
}

void QuadRenderer::bindTextures(GraphicsContext* context) const {
  for (uint32_t slot = 0; slot < kTextureSlots; ++slot) {
    if (used_[slot]) {
      context->engine.setSampler(ShaderStage::kPixel, slot, &samplers_[slot]);
      context->engine.setTexture(ShaderStage::kPixel, slot, &textures_[slot]);
    }
  }
}

// The GPU reads the vertices after the next setQuadRect() may have run, so each draw has a copy.
bool QuadRenderer::bindVertices(GraphicsContext* context) {
  // No buffers of its own is a success, not a failure: the caller has bound the vertices, and the
  // draw goes on.
  if (vertexBufferCount_ == 0) {
    return true;
  }
  void* const copy = context->allocateEmbeddedData(sizeof(Quad), /*log2Alignment=*/2);
  if (copy == nullptr) {
    return false;
  }
  pointVertexBuffersAt(std::memcpy(copy, vertexData_, sizeof(Quad)));
  context->engine.setVertexBuffers(ShaderStage::kVertex, 0, vertexBufferCount_,
                                   vertexBuffers_.data());
  return true;
}

void QuadRenderer::pointVertexBuffersAt(const void* vertices) {
  constexpr uint32_t kCount = std::tuple_size_v<Quad>;
  const uint64_t address = gpu::gpuAddress(vertices);
  // Both buffers walk the same interleaved vertices in steps of 20 bytes, the positions from byte
  // 0 and the coordinates from byte 12.
  vertexBuffers_[0].initAsVertexBuffer(address + offsetof(QuadVertex, position), kPositionFormat,
                                       sizeof(QuadVertex), kCount);
  vertexBuffers_[1].initAsVertexBuffer(address + offsetof(QuadVertex, textureCoordinate),
                                       kCoordinateFormat, sizeof(QuadVertex), kCount);
}

void QuadRenderer::bindShaders(GraphicsContext* context) const {
  gpu::ConstantUpdateEngine& engine = context->engine;
  engine.setPixelShader(pixelShader_.header,
                        engine.prepareLayout(ShaderStage::kPixel, pixelShader_.header));
  // The modifier is in the header already.
  engine.setVertexShader(vertexShader_.header, /*fetchModifier=*/0, fetchShader_,
                         engine.prepareLayout(ShaderStage::kVertex, vertexShader_.header));
}

bool QuadRenderer::bindConstants(GraphicsContext* context) const {
  // Without constants the draw still takes place; only a failed allocation stops it.
  if (constants_ == nullptr) {
    return true;
  }
  void* const copy = context->allocateEmbeddedData(constantSize_, log2ConstantAlignment_);
  if (copy == nullptr) {
    return false;
  }
  std::memcpy(copy, constants_, constantSize_);
  gpu::Buffer buffer;
  buffer.initAsConstantBuffer(gpu::gpuAddress(copy), constantSize_);
  context->engine.setConstantBuffer(ShaderStage::kVertex, 0, &buffer);
  context->engine.setConstantBuffer(ShaderStage::kPixel, 0, &buffer);
  return true;
}

void QuadRenderer::drawIndexList(GraphicsContext* context) const {
  context->setPrimitiveType(kTriangleList);
  context->setIndexSize(gpu::IndexType::k16Bit, gpu::CachePolicy::kBypass);
  context->engine.preDraw();
  // The indices are read straight from the GPU region, with no copy for each draw, as they do not
  // change after setupMemory(). That region must outlive the GPU's work.
  context->drawIndex(kIndices.size(), gpu::gpuAddress(indexList_), /*modifier=*/0);
  context->engine.postDraw();
}

void QuadRenderer::clearBindings() {
  used_ = {};
  constants_ = nullptr;
}

}  // namespace qev::s3d

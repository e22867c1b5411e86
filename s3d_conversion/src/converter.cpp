/*
 * Guards the shared quad renderer with a small state machine and the limits from the
 * configuration. setupMemory() leads from kNotSetUp to kReady, beginPass() on to kInPass, and
 * draw() or endPass() back to kReady. The setters and draw() do not test that state, so keeping
 * the order is up to the caller. What they set goes to the one renderer, not into this object.
 */
#include "src/converter.h"

namespace qev::s3d {

using enum PassResult;

// Resets this object alone: the renderer and the constant image keep what they hold.
void Converter::clear() {
  passState_ = PassState::kNotSetUp;
  maxTextures_ = 0;
  maxTargets_ = 0;
  hasConstants_ = false;
  fixedQuad_ = false;
}

void Converter::init(const ConverterConfig& config) {
  // A block needs both a size and an alignment. With size 64 and alignment 0 the renderer is told
  // 0 for both, and setConstants() refuses.
  hasConstants_ = config.constantAlignment != 0 && config.constantSize != 0;
  QuadRenderer::getInstance().init(
      {.vertexBlob = config.vertexBlob,
       .pixelBlob = config.pixelBlob,
       .externalVertexBuffer = false,
       .constantSize = hasConstants_ ? config.constantSize : 0,
       .constantAlignment = hasConstants_ ? config.constantAlignment : 0});
  fixedQuad_ = config.fixedQuad;
  maxTextures_ = config.maxTextures;
  maxTargets_ = config.maxTargets;
}

PassResult Converter::getMemorySize(QevS3dConversionMemorySize* out) const {
  if (out == nullptr) {
    return kRefused;
  }
  const RegionSizes sizes = QuadRenderer::getInstance().getMemorySize();
  out->instanceCpuSize = sizes.cpu;
  out->instanceGpuSize = sizes.gpu;
  return kDone;
}

PassResult Converter::checkMemory(const MemoryRegions* regions) const {
  const RegionSizes needed = QuadRenderer::getInstance().getMemorySize();
  // The null test comes first so that no size is read through a null pointer. Spare room in one
  // region does not make up for a lack in the other.
  return regions != nullptr && regions->cpuSize >= needed.cpu && regions->gpuSize >= needed.gpu
             ? kDone
             : kRefused;
}

PassResult Converter::setupMemory(const MemoryRegions* regions) {
  // A refusal for size leaves the state at kNotSetUp, so the caller may try again with more
  // memory.
  if (passState_ != PassState::kNotSetUp) {
    return kWrongState;
  }
  if (checkMemory(regions) != kDone) {
    return kRefused;
  }
  QuadRenderer::getInstance().setupMemory(*regions);
  passState_ = PassState::kReady;
  return kDone;
}

PassResult Converter::releaseMemory() {
  return changeState(PassState::kReady, PassState::kNotSetUp);
}

PassResult Converter::beginPass() { return changeState(PassState::kReady, PassState::kInPass); }

// Outside a pass this changes nothing, so the ignored result does no harm.
void Converter::endPass() { changeState(PassState::kInPass, PassState::kReady); }

PassResult Converter::setInputTexture(uint32_t slot, const QevS3dConversionInput* input) {
  // Slots count from 0: with a limit of 1 only slot 0 passes, and before init() none does. The
  // input itself must not be null.
  if (slot >= maxTextures_) {
    return kRefused;
  }
  QuadRenderer::getInstance().setInputTexture(slot, TextureRequest::from(*input));
  return kDone;
}

PassResult Converter::setRenderTarget(uint32_t slot, gpu::GraphicsContext* context,
                                      const QevS3dConversionOutput* output) {
  if (slot >= maxTargets_) {
    return kRefused;
  }
  QuadRenderer::getInstance().setRenderTarget(slot, context, output->renderTarget);
  return kDone;
}

PassResult Converter::setConstants(const void* constants) {
  if (!hasConstants_ || constants == nullptr) {
    return kRefused;
  }
  QuadRenderer::getInstance().setConstants(constants);
  return kDone;
}

PassResult Converter::setQuadRect(float uExtent, float vExtent, float targetWidth,
                                  float targetHeight) {
  if (!fixedQuad_) {
    QuadRenderer::getInstance().setQuadRect(uExtent, vExtent, targetWidth, targetHeight);
  }
  return kDone;
}

PassResult Converter::draw(gpu::GraphicsContext* context, uint32_t left, uint32_t top,
                           uint32_t right, uint32_t bottom) {
  QuadRenderer& renderer = QuadRenderer::getInstance();
  if (renderer.getStatus() != 0) {
    return kRefused;
  }
  renderer.draw(context, left, top, right, bottom);
  // Drawing closes the pass, so no endPass() is needed after it.
  passState_ = PassState::kReady;
  return kDone;
}

PassResult Converter::changeState(PassState from, PassState to) {
  if (passState_ != from) {
    return kWrongState;
  }
  passState_ = to;
  return kDone;
}

}  // namespace qev::s3d

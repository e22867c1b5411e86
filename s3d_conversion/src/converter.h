#pragma once

#include <cstdint>

#include "qev/s3d/conversion.h"
#include "src/quad_renderer.h"
#include "src/shader_constants.h"

namespace qev::s3d {

struct ConverterConfig {
  uint32_t constantAlignment;
  uint32_t constantSize;
  bool fixedQuad;  // whether setQuadRect() leaves the quad as it is
  uint32_t maxTextures;
  uint32_t maxTargets;
  const void* vertexBlob;
  const void* pixelBlob;
};

// These never leave the library.
enum class PassResult : uint32_t { kDone = 0, kRefused = 1, kWrongState = 2, kBindingRefused = 4 };

class ConverterBase {
 public:
  virtual ~ConverterBase() = default;
  // A converter lives in memory that is not its own.
  static void operator delete(void*) {}

 protected:
  enum class PassState : uint32_t { kNotSetUp, kReady, kInPass };

  PassState passState_ = PassState::kNotSetUp;
  uint32_t maxTextures_ = 0;
  uint32_t maxTargets_ = 0;
  bool hasConstants_ = false;
  bool fixedQuad_ = false;
};

// One instance's front to the renderer that all of them share. It checks and forwards:
//
//   init, setupMemory, then for each pass: beginPass, the setters, draw (or endPass to give up)
class Converter : public ConverterBase {
 public:
  void clear();
  void init(const ConverterConfig& config);

  // Fills the two instance sizes with what the renderer needs.
  PassResult getMemorySize(QevS3dConversionMemorySize* out) const;
  PassResult checkMemory(const MemoryRegions* regions) const;
  PassResult setupMemory(const MemoryRegions* regions);
  PassResult releaseMemory();

  PassResult beginPass();
  void endPass();

  PassResult setInputTexture(uint32_t slot, const QevS3dConversionInput* input);
  PassResult setRenderTarget(uint32_t slot, gpu::GraphicsContext* context,
                             const QevS3dConversionOutput* output);
  // The block is read by draw().
  PassResult setConstants(const void* constants);
  PassResult setQuadRect(float uExtent, float vExtent, float targetWidth, float targetHeight);
  PassResult draw(gpu::GraphicsContext* context, uint32_t left, uint32_t top, uint32_t right,
                  uint32_t bottom);

  ShaderConstants& constantImage() { return constantImage_; }

 private:
  PassResult changeState(PassState from, PassState to);

  ShaderConstants constantImage_ = {};
};

}  // namespace qev::s3d

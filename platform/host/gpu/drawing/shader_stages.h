// Runs the two programs of a draw on the interpreter. Both stages throw the first fault.

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gpu/drawing/color_writer.h"
#include "gpu/drawing/rasteriser.h"
#include "gpu/hardware.h"
#include "gpu/shader/stage_ports.h"

namespace qev::host::software_gpu {

struct Vertex {
  Vector4 position;
  std::vector<Vector4> parameters;
};

// One vertex for each index. The program finds its index in v0.
std::vector<Vertex> shadeVertices(const RegisterFile& registers, std::span<const uint32_t> indices);

// The program finds its barycentrics in v0 and v1. Its colour goes to target 0.
class PixelStage {
 public:
  explicit PixelStage(const RegisterFile& registers) : registers_(registers), target_(registers) {}

  void drawTriangle(std::span<const Vertex, 3> corners);

 private:
  void loadAttributes(std::span<const Vertex, 3> corners);
  void shade(std::span<const Fragment> fragments);

  const RegisterFile& registers_;
  const ColorWriter target_;
  const std::unique_ptr<Wave> wave_ = std::make_unique<Wave>();
  StagePorts ports_;
};

}  // namespace qev::host::software_gpu

/*
 * Runs the vertex and pixel programs of a draw on the interpreter, one wave of lanes at a time.
 * Indices become vertices first: each lane gets its index in v0, and its exports make up the
 * vertex. A triangle then has its attributes loaded and is rasterised, and each batch of fragments
 * is shaded and written to the colour target. The pixel stage reuses one wave and one set of ports
 * for all its triangles, so what one run leaves behind is cleared before the next.
 */
#include "gpu/drawing/shader_stages.h"

#include <algorithm>
#include <bit>

#include "gpu/fault.h"
#include "gpu/shader/interpreter.h"

namespace qev::host::software_gpu {
namespace {

using Export = StagePorts::Export;

// `stage` is the stage's PGM_LO register. Returns the first scalar register behind the user data.
uint32_t prepareWave(Wave& wave, const RegisterFile& registers, uint32_t stage, size_t lanes) {
  // Both are distances from PGM_LO, so the same code serves either stage.
  constexpr uint32_t kRsrc2 = 3;
  constexpr uint32_t kUserData = 4;
  // The count is a register field, so it is capped to keep the copy within the stage's user data.
  const uint32_t count = std::min(kUserScalarCount(registers[stage + kRsrc2]), kUserDataRegisters);
  wave.scalars = {};
  std::copy_n(&registers[stage + kUserData], count, wave.scalars.begin());
  wave.programCounter = programAddress(registers, stage);
  wave.activateLanes(static_cast<uint32_t>(lanes));
  return count;
}

// The hardware would wait for ever for an export that is missing or not marked as the last.
const Export& requireExport(const StagePorts& ports, uint32_t target) {
  // A compressed export is demanded for colour 0 and refused for every other target. The done mark
  // is needed only for targets numbered below the parameters.
  const auto found = ports.exports.find(target);
  if (found == ports.exports.end() || found->second.compressed != (target == StagePorts::kColor0) ||
      (target < StagePorts::kParameter0 && !found->second.done)) {
    throwFault(FaultKind::kUnhandledDraw, "export %u is missing or not in its declared form",
               target);
  }
  return found->second;
}

// Exports are stored by component and then by lane, so this gathers one lane's value from each
// component.
Vector4 exportedVector(const StagePorts& ports, uint32_t target, uint32_t lane) {
  Vector4 vector;
  std::ranges::transform(requireExport(ports, target).values, vector.begin(),
                         [lane](const Lanes& values) { return asFloat(values[lane]); });
  return vector;
}

Vertex exportedVertex(const RegisterFile& registers, const StagePorts& ports, uint32_t lane) {
  constexpr Bits kLastParameter{1, 5};
  Vertex vertex = {exportedVector(ports, StagePorts::kPosition0, lane), {}};
  // The field holds the number of the last parameter and not a count, so 0 still reads one
  // parameter.
  for (uint32_t i = 0; i <= kLastParameter(registers[SPI_VS_OUT_CONFIG]); ++i) {
    vertex.parameters.push_back(exportedVector(ports, StagePorts::kParameter0 + i, lane));
  }
  return vertex;
}

Vector4 difference(Vector4 to, const Vector4& from) {
  std::ranges::transform(to, from, to.begin(), std::minus());
  return to;
}

}  // namespace

std::vector<Vertex> shadeVertices(const RegisterFile& registers,
                                  std::span<const uint32_t> indices) {
  const auto wave = std::make_unique<Wave>();
  std::vector<Vertex> vertices;
  while (!indices.empty()) {
    const size_t lanes = std::min<size_t>(indices.size(), kWaveLanes);
    prepareWave(*wave, registers, SPI_SHADER_PGM_LO_VS, lanes);
    std::ranges::copy(indices.first(lanes), wave->vectors[0].begin());
    // New ports for each wave, so that an export of the wave before cannot stand in for a missing
    // one.
    StagePorts ports;
    Interpreter(*wave, &ports).run();
    for (uint32_t lane = 0; lane < lanes; ++lane) {
      vertices.push_back(exportedVertex(registers, ports, lane));
    }
    indices = indices.subspan(lanes);
  }
  return vertices;
}

void PixelStage::drawTriangle(std::span<const Vertex, 3> corners) {
  loadAttributes(corners);
  rasterise(registers_, {corners[0].position, corners[1].position, corners[2].position},
            [this](std::span<const Fragment> fragments) { shade(fragments); });
}

void PixelStage::loadAttributes(std::span<const Vertex, 3> corners) {
  constexpr Bits kInputCount{0, 6};
  ports_.attributes.clear();
  for (uint32_t input = 0; input < kInputCount(registers_[SPI_PS_IN_CONTROL]); ++input) {
    // Its higher bits would ask for a default value or for flat shading.
    const uint32_t parameter = registers_[SPI_PS_INPUT_CNTL_0 + input];
    // A vertex has at most 32 parameters, so a set higher bit fails this test too: 0x20 is 32 and
    // already out of range.
    if (parameter >= corners[0].parameters.size()) {
      throwFault(FaultKind::kUnhandledDraw, "pixel input %u is no vertex parameter, but 0x%X",
                 input, parameter);
    }
    const Vector4& first = corners[0].parameters[parameter];
    // The first corner's value and the way from it to the other two, ready to be weighted by two
    // barycentrics: 2, 5 and 3 become 2 with 3 and 1.
    ports_.attributes.push_back({first,
                                 {difference(corners[1].parameters[parameter], first),
                                  difference(corners[2].parameters[parameter], first)}});
  }
}

void PixelStage::shade(std::span<const Fragment> fragments) {
  const uint32_t next = prepareWave(*wave_, registers_, SPI_SHADER_PGM_LO_PS, fragments.size());
  // The mask sits directly behind the user data: with four user scalars it is in s4.
  wave_->scalars[next] = StagePorts::kPrimitiveMask;
  for (uint32_t lane = 0; lane < fragments.size(); ++lane) {
    wave_->vectors[0][lane] = std::bit_cast<uint32_t>(fragments[lane].barycentrics[0]);
    wave_->vectors[1][lane] = std::bit_cast<uint32_t>(fragments[lane].barycentrics[1]);
  }
  // Only the exports go. The attributes must last for all batches of the triangle.
  ports_.exports.clear();
  Interpreter(*wave_, &ports_).run();

  const Export& color = requireExport(ports_, StagePorts::kColor0);
  for (uint32_t lane = 0; lane < fragments.size(); ++lane) {
    // Two half floats are packed into each of the two values, which makes 64 bits for the four
    // channels.
    const uint64_t halves = join(color.values[0][lane], color.values[1][lane]);
    target_.write(fragments[lane].x, fragments[lane].y, std::bit_cast<HalfColor>(halves));
  }
}

}  // namespace qev::host::software_gpu

// The register records of the depth and stencil tests and of the depth buffer.
// See register_records.h.

#pragma once

#include <cstdint>

#include "qev/gpu/bit_field.h"

namespace qev::gpu {

// DB_DEPTH_CONTROL
struct DepthStencilTestControl {
  using StencilEnable = RegisterFlag<0>;
  using DepthEnable = RegisterFlag<1>;
  using DepthWrite = RegisterFlag<2>;
  using DepthBoundsEnable = RegisterFlag<3>;
  using DepthFunction = RegisterField<4, 3>;
  using BackStencilEnable = RegisterFlag<7>;
  using StencilFunction = RegisterField<8, 3>;
  using BackStencilFunction = RegisterField<20, 3>;

  void init() { value = 0; }

  void setStencilEnable(bool on) { StencilEnable::set(value, on); }
  void setDepthEnable(bool on) { DepthEnable::set(value, on); }
  void setDepthBoundsEnable(bool on) { DepthBoundsEnable::set(value, on); }
  void setBackStencilEnable(bool on) { BackStencilEnable::set(value, on); }
  void setStencilFunction(uint32_t function) { StencilFunction::set(value, function); }
  void setBackStencilFunction(uint32_t function) { BackStencilFunction::set(value, function); }

  void setDepthControl(bool write, uint32_t function) {
    DepthWrite::set(value, write);
    DepthFunction::set(value, function);
  }

  bool getStencilEnable() const { return StencilEnable::get(value); }
  bool getDepthEnable() const { return DepthEnable::get(value); }
  bool getDepthWrite() const { return DepthWrite::get(value); }
  bool getDepthBoundsEnable() const { return DepthBoundsEnable::get(value); }
  uint32_t getDepthFunction() const { return DepthFunction::get(value); }
  bool getBackStencilEnable() const { return BackStencilEnable::get(value); }
  uint32_t getStencilFunction() const { return StencilFunction::get(value); }
  uint32_t getBackStencilFunction() const { return BackStencilFunction::get(value); }

  uint32_t value;
};
static_assert(sizeof(DepthStencilTestControl) == 4);

// DB_STENCIL_CONTROL
struct StencilOpControl {
  using FrontFail = RegisterField<0, 4>;
  using FrontPass = RegisterField<4, 4>;
  using FrontDepthFail = RegisterField<8, 4>;
  using BackFail = RegisterField<12, 4>;
  using BackPass = RegisterField<16, 4>;
  using BackDepthFail = RegisterField<20, 4>;

  void init() { value = 0; }

  void setFrontOperations(uint32_t fail, uint32_t pass, uint32_t depthFail) {
    FrontFail::set(value, fail);
    FrontPass::set(value, pass);
    FrontDepthFail::set(value, depthFail);
  }

  void setBackOperations(uint32_t fail, uint32_t pass, uint32_t depthFail) {
    BackFail::set(value, fail);
    BackPass::set(value, pass);
    BackDepthFail::set(value, depthFail);
  }

  uint32_t getFrontFail() const { return FrontFail::get(value); }
  uint32_t getFrontPass() const { return FrontPass::get(value); }
  uint32_t getFrontDepthFail() const { return FrontDepthFail::get(value); }
  uint32_t getBackFail() const { return BackFail::get(value); }
  uint32_t getBackPass() const { return BackPass::get(value); }
  uint32_t getBackDepthFail() const { return BackDepthFail::get(value); }

  uint32_t value;
};
static_assert(sizeof(StencilOpControl) == 4);

// DB_RENDER_CONTROL
struct DepthRenderControl {
  using DepthClear = RegisterFlag<0>;
  using StencilClear = RegisterFlag<1>;
  using DepthCopy = RegisterFlag<2>;
  using StencilCopy = RegisterFlag<3>;
  using Resummarize = RegisterFlag<4>;
  using StencilCompressDisable = RegisterFlag<5>;
  using DepthCompressDisable = RegisterFlag<6>;
  using CopyCentroid = RegisterFlag<7>;
  using CopySample = RegisterField<8, 4>;
  using Decompress = RegisterFlag<12>;

  void init() { value = 0; }

  void setDepthClear(bool on) { DepthClear::set(value, on); }
  void setStencilClear(bool on) { StencilClear::set(value, on); }
  void setDepthCopy(bool on) { DepthCopy::set(value, on); }
  void setStencilCopy(bool on) { StencilCopy::set(value, on); }
  void setResummarize(bool on) { Resummarize::set(value, on); }
  void setStencilCompressDisable(bool on) { StencilCompressDisable::set(value, on); }
  void setDepthCompressDisable(bool on) { DepthCompressDisable::set(value, on); }
  void setCopyCentroid(bool on) { CopyCentroid::set(value, on); }
  void setCopySample(uint32_t sample) { CopySample::set(value, sample); }
  void setDecompress(bool on) { Decompress::set(value, on); }

  bool getDepthClear() const { return DepthClear::get(value); }
  bool getStencilClear() const { return StencilClear::get(value); }
  bool getDepthCopy() const { return DepthCopy::get(value); }
  bool getStencilCopy() const { return StencilCopy::get(value); }
  bool getResummarize() const { return Resummarize::get(value); }
  bool getStencilCompressDisable() const { return StencilCompressDisable::get(value); }
  bool getDepthCompressDisable() const { return DepthCompressDisable::get(value); }
  bool getCopyCentroid() const { return CopyCentroid::get(value); }
  uint32_t getCopySample() const { return CopySample::get(value); }

  uint32_t value;
};
static_assert(sizeof(DepthRenderControl) == 4);

// DB_EQAA
struct DepthEqaaControl {
  using MaxAnchorSamples = RegisterField<0, 3>;
  using PsIterationSamples = RegisterField<4, 3>;
  using MaskExportSamples = RegisterField<8, 3>;
  using AlphaToMaskSamples = RegisterField<12, 3>;
  using HighQualityIntersections = RegisterFlag<16>;
  using IncoherentReads = RegisterFlag<17>;
  using InterpolateCompressedZ = RegisterFlag<18>;
  using StaticAnchorAssociations = RegisterFlag<20>;

  void init() { value = 0; }

  void setMaxAnchorSamples(uint32_t log2Count) { MaxAnchorSamples::set(value, log2Count); }
  void setPsIterationSamples(uint32_t log2Count) { PsIterationSamples::set(value, log2Count); }
  void setMaskExportSamples(uint32_t log2Count) { MaskExportSamples::set(value, log2Count); }
  void setAlphaToMaskSamples(uint32_t log2Count) { AlphaToMaskSamples::set(value, log2Count); }
  void setHighQualityIntersections(bool on) { HighQualityIntersections::set(value, on); }
  void setIncoherentReads(bool on) { IncoherentReads::set(value, on); }
  void setInterpolateCompressedZ(bool on) { InterpolateCompressedZ::set(value, on); }
  void setStaticAnchorAssociations(bool on) { StaticAnchorAssociations::set(value, on); }

  uint32_t getMaxAnchorSamples() const { return MaxAnchorSamples::get(value); }
  uint32_t getPsIterationSamples() const { return PsIterationSamples::get(value); }
  uint32_t getMaskExportSamples() const { return MaskExportSamples::get(value); }
  uint32_t getAlphaToMaskSamples() const { return AlphaToMaskSamples::get(value); }
  bool getHighQualityIntersections() const { return HighQualityIntersections::get(value); }
  bool getIncoherentReads() const { return IncoherentReads::get(value); }
  bool getInterpolateCompressedZ() const { return InterpolateCompressedZ::get(value); }
  bool getStaticAnchorAssociations() const { return StaticAnchorAssociations::get(value); }

  uint32_t value;
};
static_assert(sizeof(DepthEqaaControl) == 4);

// DB_RENDER_OVERRIDE
struct DepthRenderOverride {
  using ForceShaderZOrder = RegisterFlag<6>;
  using ForceZLimitSummary = RegisterField<19, 2>;
  using ForceZDirty = RegisterFlag<27>;
  using ForceStencilDirty = RegisterFlag<28>;
  using ForceZValid = RegisterFlag<29>;
  using ForceStencilValid = RegisterFlag<30>;
  using PreserveCompression = RegisterFlag<31>;

  void init() { value = 0; }

  void setForceShaderZOrder(bool on) { ForceShaderZOrder::set(value, on); }
  void setForceZLimitSummary(uint32_t mode) { ForceZLimitSummary::set(value, mode); }
  void setForceZDirty(bool on) { ForceZDirty::set(value, on); }
  void setForceStencilDirty(bool on) { ForceStencilDirty::set(value, on); }
  void setForceZValid(bool on) { ForceZValid::set(value, on); }
  void setForceStencilValid(bool on) { ForceStencilValid::set(value, on); }
  void setPreserveCompression(bool on) { PreserveCompression::set(value, on); }

  bool getForceShaderZOrder() const { return ForceShaderZOrder::get(value); }
  uint32_t getForceZLimitSummary() const { return ForceZLimitSummary::get(value); }
  bool getForceZDirty() const { return ForceZDirty::get(value); }
  bool getForceStencilDirty() const { return ForceStencilDirty::get(value); }
  bool getForceZValid() const { return ForceZValid::get(value); }
  bool getForceStencilValid() const { return ForceStencilValid::get(value); }
  bool getPreserveCompression() const { return PreserveCompression::get(value); }

  uint32_t value;
};
static_assert(sizeof(DepthRenderOverride) == 4);

}  // namespace qev::gpu

// The register records that say how a primitive is clipped, transformed and rasterised.
// See register_records.h.

#pragma once

#include <cstdint>

#include "qev/gpu/bit_field.h"

namespace qev::gpu {

// PA_SU_SC_MODE_CNTL
struct PolygonModeControl {
  using CullMode = RegisterField<0, 2>;  // bit 0 culls front faces, bit 1 back faces
  using FrontFace = RegisterFlag<2>;     // set: clockwise
  using DualMode = RegisterFlag<3>;
  using FrontPolygonType = RegisterField<5, 3>;
  using BackPolygonType = RegisterField<8, 3>;
  using FrontPolygonOffset = RegisterFlag<11>;
  using BackPolygonOffset = RegisterFlag<12>;
  using VertexWindowOffset = RegisterFlag<16>;
  using ProvokingVertexLast = RegisterFlag<19>;
  using PerspectiveCorrectionDisable = RegisterFlag<20>;

  static constexpr uint32_t kFilled = 2;  // the polygon type; 0 draws points and 1 lines

  void init() {
    value = 0;
    setPolygonModes(kFilled, kFilled);
  }

  void setCullMode(uint32_t mode) { CullMode::set(value, mode); }
  void setFrontFace(bool on) { FrontFace::set(value, on); }
  void setVertexWindowOffset(bool on) { VertexWindowOffset::set(value, on); }
  void setProvokingVertexLast(bool on) { ProvokingVertexLast::set(value, on); }
  void setPerspectiveCorrection(bool on) { PerspectiveCorrectionDisable::set(value, !on); }

  void setPolygonModes(uint32_t frontType, uint32_t backType) {
    FrontPolygonType::set(value, frontType);
    BackPolygonType::set(value, backType);
    DualMode::set(value, frontType != kFilled || backType != kFilled);
  }

  void setPolygonOffsets(bool front, bool back) {
    FrontPolygonOffset::set(value, front);
    BackPolygonOffset::set(value, back);
  }

  uint32_t getCullMode() const { return CullMode::get(value); }
  bool getFrontFace() const { return FrontFace::get(value); }
  uint32_t getFrontPolygonType() const { return FrontPolygonType::get(value); }
  uint32_t getBackPolygonType() const { return BackPolygonType::get(value); }
  bool getFrontPolygonOffset() const { return FrontPolygonOffset::get(value); }
  bool getBackPolygonOffset() const { return BackPolygonOffset::get(value); }
  bool getVertexWindowOffset() const { return VertexWindowOffset::get(value); }
  bool getProvokingVertexLast() const { return ProvokingVertexLast::get(value); }
  bool getPerspectiveCorrection() const { return !PerspectiveCorrectionDisable::get(value); }

  uint32_t value;
};
static_assert(sizeof(PolygonModeControl) == 4);

// PA_CL_CLIP_CNTL
struct ClipControl {
  using UserClipPlanes = RegisterField<0, 6>;  // one bit for each plane
  using UserClipPlaneNegateY = RegisterFlag<13>;
  using UserClipPlaneMode = RegisterField<14, 2>;
  using ClipDisable = RegisterFlag<16>;
  using UserClipPlaneCullOnly = RegisterFlag<17>;
  using ZeroToOneClipSpace = RegisterFlag<19>;
  using ClipErrorDetectDisable = RegisterFlag<20>;
  using VertexKillOr = RegisterFlag<21>;
  using LinearAttributeClip = RegisterFlag<24>;
  using ViewportProvokeDisable = RegisterFlag<25>;
  using NearClipDisable = RegisterFlag<26>;
  using FarClipDisable = RegisterFlag<27>;

  void init() { value = 0; }

  void setUserClipPlanes(uint32_t mask) { UserClipPlanes::set(value, mask); }
  void setUserClipPlaneNegateY(bool on) { UserClipPlaneNegateY::set(value, on); }
  void setUserClipPlaneMode(uint32_t mode) { UserClipPlaneMode::set(value, mode); }
  void setClipEnable(bool on) { ClipDisable::set(value, !on); }
  void setUserClipPlaneCullOnly(bool on) { UserClipPlaneCullOnly::set(value, on); }
  void setZeroToOneClipSpace(bool on) { ZeroToOneClipSpace::set(value, on); }
  void setClipErrorDetect(bool on) { ClipErrorDetectDisable::set(value, !on); }
  void setVertexKillOr(bool on) { VertexKillOr::set(value, on); }
  void setLinearAttributeClip(bool on) { LinearAttributeClip::set(value, on); }
  void setViewportProvokeDisable(bool on) { ViewportProvokeDisable::set(value, on); }

  void setZClipDisable(bool nearPlane, bool farPlane) {
    NearClipDisable::set(value, nearPlane);
    FarClipDisable::set(value, farPlane);
  }

  uint32_t getUserClipPlanes() const { return UserClipPlanes::get(value); }
  bool getUserClipPlaneNegateY() const { return UserClipPlaneNegateY::get(value); }
  uint32_t getUserClipPlaneMode() const { return UserClipPlaneMode::get(value); }
  bool getClipEnable() const { return !ClipDisable::get(value); }
  bool getUserClipPlaneCullOnly() const { return UserClipPlaneCullOnly::get(value); }
  bool getZeroToOneClipSpace() const { return ZeroToOneClipSpace::get(value); }
  bool getClipErrorDetect() const { return !ClipErrorDetectDisable::get(value); }
  bool getVertexKillOr() const { return VertexKillOr::get(value); }
  bool getLinearAttributeClip() const { return LinearAttributeClip::get(value); }
  bool getViewportProvokeDisable() const { return ViewportProvokeDisable::get(value); }
  bool getNearClipDisable() const { return NearClipDisable::get(value); }
  bool getFarClipDisable() const { return FarClipDisable::get(value); }

  uint32_t value;
};
static_assert(sizeof(ClipControl) == 4);

// PA_CL_VTE_CNTL
struct ViewportTransformControl {
  using XScaleEnable = RegisterFlag<0>;
  using XOffsetEnable = RegisterFlag<1>;
  using YScaleEnable = RegisterFlag<2>;
  using YOffsetEnable = RegisterFlag<3>;
  using ZScaleEnable = RegisterFlag<4>;
  using ZOffsetEnable = RegisterFlag<5>;
  using ScalesAndOffsets = RegisterField<0, 6>;  // all six
  using XyAlreadyDivided = RegisterFlag<8>;
  using ZAlreadyDivided = RegisterFlag<9>;
  using InvertW = RegisterFlag<10>;

  void init() {
    value = 0;
    setPassThrough(false);
  }

  void setXScaleEnable(bool on) { XScaleEnable::set(value, on); }
  void setXOffsetEnable(bool on) { XOffsetEnable::set(value, on); }
  void setYScaleEnable(bool on) { YScaleEnable::set(value, on); }
  void setYOffsetEnable(bool on) { YOffsetEnable::set(value, on); }
  void setZScaleEnable(bool on) { ZScaleEnable::set(value, on); }
  void setZOffsetEnable(bool on) { ZOffsetEnable::set(value, on); }
  void setPerspectiveDivideXy(bool on) { XyAlreadyDivided::set(value, !on); }
  void setPerspectiveDivideZ(bool on) { ZAlreadyDivided::set(value, !on); }
  void setInvertW(bool on) { InvertW::set(value, on); }

  // For positions that are in screen space already. The divide of z stays as it is.
  void setPassThrough(bool on) {
    ScalesAndOffsets::set(value, on ? 0 : ScalesAndOffsets::kMax);
    XyAlreadyDivided::set(value, on);
    InvertW::set(value, !on);
  }

  bool getXScaleEnable() const { return XScaleEnable::get(value); }
  bool getXOffsetEnable() const { return XOffsetEnable::get(value); }
  bool getYScaleEnable() const { return YScaleEnable::get(value); }
  bool getYOffsetEnable() const { return YOffsetEnable::get(value); }
  bool getZScaleEnable() const { return ZScaleEnable::get(value); }
  bool getZOffsetEnable() const { return ZOffsetEnable::get(value); }
  bool getPerspectiveDivideXy() const { return !XyAlreadyDivided::get(value); }
  bool getPerspectiveDivideZ() const { return !ZAlreadyDivided::get(value); }
  bool getInvertW() const { return InvertW::get(value); }

  uint32_t value;
};
static_assert(sizeof(ViewportTransformControl) == 4);

}  // namespace qev::gpu

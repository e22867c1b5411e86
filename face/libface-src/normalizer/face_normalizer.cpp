/*
 * Runs the alignment or frontal synthesis that an align type selects, in memory cut from one
 * attached arena. `normalize` checks the whole need before it takes a block, so `getWorkSize` has
 * to count what the chosen path takes later: a crop pyramid, and for synthesis also an
 * intermediate image and a buffer for the points. The pose that results stays in `angles_` until a
 * later call succeeds.
 */
#include "normalizer/face_normalizer.h"

#include "normalizer/frontal_synthesis.h"

namespace qev::face {
namespace {

using enum AlignType;

// A method of synthesis with its model.
struct Synthesis {
  decltype(&synthesizeFrontal) run;
  // Refers to the caller's descriptor or a built-in constant without a copy, so a descriptor must
  // stay alive during the call.
  const FrontalModel& model;
  uint64_t bytesPerCell;

  // Treats whatever is not ALIGN_TYPE_SYNTHESIZE_FRONTAL as the second method, so callers rule out
  // other types first.
  static Synthesis of(AlignType alignType, const FrontalModel* descriptor) {
    // Three coordinates and a flag; the first method also keeps the cell's grey.
    constexpr uint64_t kPointSize = 3 * sizeof(float) + 1;
    if (alignType == ALIGN_TYPE_SYNTHESIZE_FRONTAL) {
      return {synthesizeFrontal, descriptor ? *descriptor : kFrontalModel, kPointSize + 1};
    }
    return {synthesizeFrontal2, descriptor ? *descriptor : kFrontalModel2, kPointSize};
  }

  uint64_t intermediateSize() const { return roundUp(pixelCount(model.width0, model.height0), 8); }

  // The built-in second model needs 13 * 4096 + 4 * 7921 = 84932 bytes, which its points, depth
  // buffer and flags fill exactly. The built-in first one has a depth buffer of the grid's size
  // only, so the term for the intermediate image leaves room to spare.
  uint64_t synthesisSize() const {
    return bytesPerCell * pixelCount(model.gridWidth, model.gridHeight) +
           sizeof(float) * pixelCount(model.width0, model.height0);
  }
};

}  // namespace

uint64_t FaceNormalizer::getWorkSize(int32_t srcWidth, int32_t srcHeight, AlignType alignType,
                                     const FrontalModel* descriptor) {
  const uint64_t pyramidSize = cropPyramidSize(srcWidth, srcHeight);
  if (alignType != ALIGN_TYPE_SYNTHESIZE_FRONTAL && alignType != ALIGN_TYPE_SYNTHESIZE_FRONTAL2) {
    return pyramidSize;
  }
  const Synthesis method = Synthesis::of(alignType, descriptor);
  return pyramidSize + method.intermediateSize() + method.synthesisSize();
}

EngineResult FaceNormalizer::normalize(const Plane& dst, const LocatedFace& face,
                                       AlignType alignType, const FrontalModel* descriptor) {
  const ConstPlane& src = face.image;
  const uint64_t need = getWorkSize(src.width, src.height, alignType, descriptor);
  // Covers the blocks of `synthesize` too, so a shortage shows before `dst` is touched. An unknown
  // type is sized as a pyramid alone, and a failed check takes precedence over kInvalidModel.
  if (const EngineResult result = arena_.check(need); result != EngineResult::kOk) {
    return result;
  }
  const ArenaBlock pyramid(arena_, cropPyramidSize(src.width, src.height));
  switch (alignType) {
    case ALIGN_TYPE_EYES:
      alignEyes(pyramid.bytes(), dst, src, face.points);
      angles_ = face.info.angles;
      break;
    case ALIGN_TYPE_EYES_MOUTH:
      alignEyesMouth(pyramid.bytes(), dst, src, face.points);
      angles_ = face.info.angles;
      break;
    case ALIGN_TYPE_EYES_NOSE_MOUTH:
      angles_ = alignEyesNoseMouth(pyramid.bytes(), dst, src, face.points).recordAngles();
      break;
    case ALIGN_TYPE_EYES_NOSE_MOUTH2:
      angles_ = alignEyesNoseMouth2(pyramid.bytes(), dst, src, face.points).recordAngles();
      break;
    case ALIGN_TYPE_SYNTHESIZE_FRONTAL:
    case ALIGN_TYPE_SYNTHESIZE_FRONTAL2:
      angles_ = synthesize(pyramid.bytes(), dst, face, alignType, descriptor);
      break;
    default:
      // `angles_` keeps the pose of the last success.
      return EngineResult::kInvalidModel;
  }
  return EngineResult::kOk;
}

EngineResult FaceNormalizer::normalizeRelative(const Plane& dst, const ConstPlane& src,
                                               AlignType alignType, const FaceInfo& face,
                                               const MainPoints& points) {
  return normalize(dst, LocatedFace::fromRelative(src, face, points), alignType);
}

EngineResult FaceNormalizer::normalizeRect(const Plane& dst, const ConstPlane& src,
                                           const RotatedRect& rect) {
  // The default align type counts the pyramid alone, which is all that a plain crop uses.
  const uint64_t need = getWorkSize(src.width, src.height);
  if (const EngineResult result = arena_.check(need); result != EngineResult::kOk) {
    return result;
  }
  const ArenaBlock pyramid(arena_, need);
  cropRotatedRect(pyramid.bytes(), dst, src, rect);
  return EngineResult::kOk;
}

PoseAngles FaceNormalizer::synthesize(std::span<uint8_t> pyramid, const Plane& dst,
                                      const LocatedFace& face, AlignType alignType,
                                      const FrontalModel* descriptor) {
  const Synthesis method = Synthesis::of(alignType, descriptor);
  // The caller still holds the pyramid, so three blocks are in use at once and their sizes add up.
  const ArenaBlock intermediate(arena_, method.intermediateSize());
  const ArenaBlock synthesis(arena_, method.synthesisSize());
  const HeadPose pose = method.run({pyramid, intermediate.data(), synthesis.data()}, dst,
                                   face.image, method.model, face.points);
  return convertPoseAngles(pose.angles);
}

}  // namespace qev::face

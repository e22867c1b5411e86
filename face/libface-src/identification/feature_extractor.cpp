/*
 * Takes a located face to a feature in steps that the methods of identification share: check the
 * work memory, normalise the face, clear the output and let the derived class compute. The entries
 * for points and for parts only convert their input and end in the same path.
 */
#include "identification/feature_extractor.h"

#include <algorithm>
#include <limits>

namespace qev::face {
namespace {

// Serves both the size query and the block that is taken, so the two agree.
uint64_t faceImageSize(const FaceImageFormat& format) {
  return roundUp(format.pixels(), kImageGranule);
}

}  // namespace

uint64_t FeatureExtractor::faceWorkSize(int32_t width, int32_t height,
                                        const FaceImageFormat& format) {
  return FaceNormalizer::getWorkSize(width, height, format.alignType) + faceImageSize(format);
}

EngineResult FeatureExtractor::extract(const LocatedFace& face, int8_t* feature) {
  const int32_t width = face.image.width;
  const int32_t height = face.image.height;
  // The size is a virtual query, so this one check also covers the blocks that a derived
  // computeFeature takes later.
  if (const EngineResult result = arena_.check(getWorkSize(width, height));
      result != EngineResult::kOk) {
    return result;
  }
  PreparedFace prepared(arena_, FaceNormalizer::getWorkSize(width, height, format_.alignType),
                        faceImageSize(format_));
  if (const EngineResult result = prepared.normalize(face, format_); result != EngineResult::kOk) {
    return result;
  }
  // Errors before this line leave the caller's feature untouched; a failure in computeFeature
  // comes after it has been cleared.
  std::fill_n(feature, featureLength(), 0);
  return computeFeature(prepared, feature);
}

EngineResult FeatureExtractor::extractFromPoints(const ConstPlane& image, const FaceInfo& face,
                                                 const MainPoints& points, int8_t* feature) {
  return extract(LocatedFace::fromRelative(image, face, points), feature);
}

EngineResult FeatureExtractor::extractFromParts(const ConstPlane& image, const FaceInfo& face,
                                                const PartResultList& parts, int8_t* feature) {
  const std::optional<MainPoints> points = findMainPoints(parts);
  return points ? extractFromPoints(image, face, *points, feature) : EngineResult::kMissingPart;
}

// The fallback for a method without a comparison of its own; no finite score is lower.
float FeatureExtractor::compare(const int8_t* /*a*/, const int8_t* /*b*/) const {
  return std::numeric_limits<float>::lowest();
}

}  // namespace qev::face

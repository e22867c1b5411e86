#include "estimators/attribute_estimator.h"

#include "classifiers/pix_dif_cascade_tree.h"
#include "frame/model_blob.h"

namespace qev::face {
namespace {

constexpr TreeFormat kTreeFormat = {{1, 2, 31}, /*hasChildArrays=*/false};

bool isSound(const AttributeRecord& record, const WalkedClassifier& classifier) {
  const bool featurePlanes = classifier.stored->tree.featurePlanes != 0;
  const uint64_t bytes = windowBytes(record.faceWidth, record.faceHeight, featurePlanes);
  return record.format().isUsable() && classifier.tables.isSoundAsRootAlone(bytes);
}

bool walkAttributeModel(BlobCursor& cursor) {
  AttributeModel* model = cursor.take<AttributeModel>();
  AttributeRecord* records = model ? cursor.take<AttributeRecord>(model->attributeCount) : nullptr;
  if (records == nullptr) {
    return false;
  }
  cursor.link(model->attributes, records);
  for (AttributeRecord& record : std::span(records, model->attributeCount)) {
    const std::optional<WalkedClassifier> classifier = walkClassifier(cursor, kTreeFormat);
    const ScoreCurve* curve = classifier ? ScoreCurve::walk(cursor) : nullptr;
    if (curve == nullptr || (cursor.checking() && !isSound(record, *classifier))) {
      return false;
    }
    cursor.link(record.classifier, classifier->stored);
    cursor.link(record.curve, curve);
  }
  return true;
}

constexpr ModelFormat kFormats[] = {{"ATTR", "PD33", walkAttributeModel}};

float scoreOf(const AttributeRecord& record, PreparedFace& face, const ArenaBlock& featureImage) {
  PixDifCascadeTree classifier;
  classifier.setModel(record.classifier->model);
  face.setMirrored(record.mirror != 0);
  const TreeResult raw =
      classifier.evaluate(face.window(classifier.hasFeaturePlanes(), featureImage));
  return record.curve->map(classifier.normalise(raw.score));
}

}  // namespace

int32_t prepareAttributeModel(const void* blob, const AttributeModel** out) {
  return prepareModel(blob, kFormats, out);
}

EngineResult AttributeEstimator::estimate(const LocatedFace& face, AttributeValueList& results) {
  return run(face.image, [&](const AttributeModel& model, PreparedFace& prepared,
                             const ArenaBlock& featureImage) {
    EngineResult status = EngineResult::kOutOfRange;  // until a record covers the pose
    std::optional<FaceImageFormat> format;
    bool aligned = false;
    for (const AttributeRecord& record : model.records()) {
      if (format != record.format()) {
        format = record.format();
        aligned = prepared.normalize(face, *format) == EngineResult::kOk;
      }
      // An unknown align type measures no pose, so the face's own decides whether it matters.
      if (!record.poses.holdsHalfOpen(aligned ? prepared.angles() : face.info.angles)) {
        continue;
      }
      if (!aligned) {
        return EngineResult::kInvalidModel;
      }
      results.append({record.attributeId, scoreOf(record, prepared, featureImage)});
      status = EngineResult::kOk;
    }
    return status;
  });
}

EngineResult AttributeEstimator::estimate(const ConstPlane& image, const FaceInfo& face,
                                          const PartResultList& parts,
                                          AttributeValueList& results) {
  const std::optional<MainPoints> points = findMainPoints(parts);
  return points ? estimate(LocatedFace::fromRelative(image, face, *points), results)
                : EngineResult::kMissingPart;
}

}  // namespace qev::face

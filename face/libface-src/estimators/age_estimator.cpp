/*
 * Chooses the records of an age model that cover the pose of the head, cuts the face out in the
 * format of each, and lets the record's tree pick one of its labels. The pose is fitted once from
 * the face points and shared by all records. Detected parts take the same path after their main
 * points have been found.
 */
#include "estimators/age_estimator.h"

#include "classifiers/pix_dif_tree.h"
#include "normalizer/face_frame.h"

namespace qev::face {
namespace {

EngineResult align(PreparedFace& prepared, const LocatedFace& face, const FittedFace& fit,
                   const FaceImageFormat& format) {
  if (format.alignType != AlignType::ALIGN_TYPE_EYES_NOSE_MOUTH) {
    return prepared.normalize(face, format);
  }
  // This turns the other way than the normaliser does for the same type, and so doubles the roll
  // instead of undoing it. Age models are trained with that.
  const RotatedRect rect = rectInImage(face.image, fit.frame.centre(), fit.frame.width,
                                       fit.frame.height, fit.pose.angles.roll);
  return prepared.cutOut(face.image, rect, format.width, format.height);
}

AgeLabel labelOf(const AgeRecord& record, PreparedFace& face, const ArenaBlock& featureImage) {
  PixDifTree tree;
  tree.setModel(record.classifier->model);
  // Set for each record, as the prepared face is reused and would otherwise keep the last record's
  // setting. It has to precede `window`, which supplies what the tree reads.
  face.setMirrored(record.mirror != 0);
  // The tree's own label is only a position in the record's table of age labels.
  return record.labels[tree.evaluate(face.window(tree.hasFeaturePlanes(), featureImage)).label];
}

}  // namespace

EngineResult AgeEstimator::estimate(const LocatedFace& face, AgeLabel* label) {
  return run(face.image,
             [&](const AgeModel& model, PreparedFace& prepared, const ArenaBlock& featureImage) {
               const FittedFace fit = fitFaceFrame(face.points);
               EngineResult status = EngineResult::kOutOfRange;  // until a record covers the pose
               for (const AgeRecord& record : model.records()) {
                 // Half-open ranges keep a pose on the border of two adjoining records from
                 // matching both.
                 if (!record.poses.holdsHalfOpen(fit.pose.recordAngles())) {
                   continue;
                 }
                 // Repeated for each matching record because their formats may differ. There is no
                 // break after a success, so a later match overwrites the label. If a later one
                 // fails instead, `*label` keeps the earlier value, and the status decides whether
                 // it counts.
                 status = align(prepared, face, fit, record.format());
                 if (status != EngineResult::kOk) {
                   break;
                 }
                 *label = labelOf(record, prepared, featureImage);
               }
               return status;
             });
}

EngineResult AgeEstimator::estimate(const ConstPlane& image, const FaceInfo& face,
                                    const PartResultList& parts, AgeLabel* label) {
  const std::optional<MainPoints> points = findMainPoints(parts);
  return points ? estimate(LocatedFace::fromRelative(image, face, *points), label)
                : EngineResult::kMissingPart;
}

}  // namespace qev::face

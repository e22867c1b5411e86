/*
 * Implements the public calls that size the work memory, detect the parts of a face and check
 * given points. A detection gathers its arguments in a PartsCall, whose begin must succeed before
 * run, because it sets the model and makes sure that the work memory suffices. That memory is
 * split: the front holds the pool of results and the rest goes to the detector. run then detects,
 * regularises if it can and fills the caller's slots. faceCheckParts takes a separate path that
 * needs neither image nor work memory.
 */
#include "qev/face/parts.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "frame/analysis_call.h"
#include "frame/model_blob.h"
#include "part_check/checked_part_detector.h"
#include "parts/part_detector.h"
#include "parts/shape_regularizer.h"

namespace qev::face {
namespace {

// What a call reports, and how much of the work memory it keeps for its results.
struct PartSet {
  std::span<const uint32_t> ids;
  // Main parts are numbered by slot, so the nose in slot 2 becomes kPartRightEye + 2. The full set
  // is numbered by part id, which has gaps: slot 38 holds id 41 and becomes kAllPartsTypeBase +
  // 41.
  uint32_t (*typeOfSlot)(size_t slot);
  size_t reserve;
};

constexpr size_t kResultSize = PartResultPool::kNodeSize;
// This reserve is 256 nodes of 32 bytes, or 8192 bytes.
constexpr PartSet kMainParts = {
    kMainPartIds, [](size_t slot) -> uint32_t { return kPartRightEye + slot; }, 256 * kResultSize};
constexpr PartSet kAllParts = {kAllPartIds,
                               [](size_t slot) { return kAllPartsTypeBase + kAllPartIds[slot]; },
                               2 * kAllPartCount* kResultSize};

// The plain call reserves as much as the checked one, but keeps only two results for each part.
constexpr size_t kPlainPoolSize = 2 * kMainPartCount * kResultSize;

// The arguments that the three detections have in common.
struct PartsCall {
  // Held by reference, which is sound because both sets are constants that live as long as the
  // program.
  const PartSet& set;
  ConstPlane image;
  const void* blob;
  int32_t stepX;
  int32_t stepY;
  const FaceRecord* face;
  FacePartPoint* parts;
  int32_t capacity;
  uint32_t* count;
  void* work;
  int32_t workSize;
  const PartModel* model = nullptr;

  // Makes every check. Last of the models comes the call's optional one, if there is one.
  template <typename Payload = PartModel>
  int32_t begin(const void* optionalBlob = nullptr, PrepareModel<Payload> prepare = nullptr,
                const Payload** optionalModel = nullptr) {
    // The arguments come first because the later steps dereference the face and use the image
    // size. The order also decides which error is reported when several things are wrong.
    if (!hasValidArguments()) {
      return FACE_ERROR_INVALID_ARGUMENT;
    }
    // Without an optional blob, `prepare` is not called and `optionalModel` is not written, so the
    // caller must have set its pointer to null.
    if (preparePartModel(blob, &model) != kOk ||
        (optionalBlob != nullptr && prepare(optionalBlob, optionalModel) != kOk)) {
      return FACE_ERROR_INVALID_MODEL;
    }
    // The need depends on the model, so it can be worked out only after the model is prepared.
    // queryPartsWorkSize uses the same function and reserve, and the two must stay in step.
    const uint64_t need =
        PartDetector::workSizeFor(image.width, image.height, *model) + set.reserve;
    if (!isWorkSufficient(work, workSize, need)) {
      return FACE_ERROR_WORK_MEMORY;
    }
    return isFaceSizeInRange(*face) ? kOk : FACE_ERROR_OUT_OF_RANGE;
  }

  bool hasValidArguments() const {
    // A step of zero would not advance, and one beyond the image is refused too. The capacity must
    // cover every slot of the set, even if few parts are found, because report indexes the output
    // by slot without a further check.
    return isValidImage(image) && isWithin(stepX, 1, image.width) &&
           isWithin(stepY, 1, image.height) && face != nullptr && parts != nullptr &&
           capacity >= std::ssize(set.ids) && count != nullptr;
  }

  std::span<uint8_t> reserve() const { return {static_cast<uint8_t*>(work), set.reserve}; }

  // With a shape model, the results are regularised if they can be.
  int32_t run(PartDetector& detector, PartResultPool& pool,
              const ShapeRegularizerModel* shapeModel = nullptr) const {
    detector.setModel(*model);
    detector.setSteps(stepX, stepY);
    // The detector gets what lies behind the reserve, so its scratch data cannot overwrite the
    // results. The subtraction stays positive because begin has asked for at least the reserve.
    detector.attachWork(workSize - static_cast<int32_t>(set.reserve),
                        reserve().data() + set.reserve);
    const FaceInfo info = FaceInfo::from(*face);
    PartResultList results(pool);
    if (const EngineResult result = detector.detect(image, info, results);
        result != EngineResult::kOk) {
      // On this path neither the parts nor the count has been written.
      return toErrorCode(result);
    }
    ShapeRegularizer regularizer;
    regularizer.setModel(shapeModel);
    // The outcome is dropped on purpose: without a model, or when too few parts were found, the
    // results stay as detected and are reported that way.
    regularizer.regularize(info, results);
    report(results);
    return kOk;
  }

  // A face box without width or height leaves points that are not finite. A part that was found
  // twice keeps its later point. The count is of the slots that hold a point, so it never exceeds
  // the capacity, however many results arrive.
  void report(const PartResultList& results) const {
    // The whole capacity is cleared, including entries beyond the last slot. The count below
    // relies on a cleared entry having the type kPartNone: with a capacity of 6 and three filled
    // slots, it is 6 - 3 = 3.
    const std::span out(parts, capacity);
    std::ranges::fill(out, FacePartPoint{});
    for (const auto& [partId, point, score] : results) {
      const std::optional<size_t> slot = slotOf(set.ids, partId);
      // A later result that is not finite is skipped, so an earlier finite one for the same part
      // remains.
      if (slot && allFinite(point.x, point.y)) {
        out[*slot] = {set.typeOfSlot(*slot), point.x, point.y, score};
      }
    }
    *count = out.size() - std::ranges::count(out, kPartNone, &FacePartPoint::type);
  }
};

uint32_t queryPartsWorkSize(int32_t width, int32_t height, int32_t stride, const void* model,
                            std::string_view kind, const PartSet& set) {
  // preparePartModel takes either kind, so the kind is compared here. A model of the other kind
  // gives 0, not a size worked out with the wrong reserve.
  if (model == nullptr || headerOf(model).kind != kind) {
    return 0;
  }
  return queryWorkSize(width, height, stride, model, preparePartModel, PartDetector::workSizeFor,
                       set.reserve);
}

}  // namespace

uint32_t facePartsWorkSize(int32_t width, int32_t height, int32_t stride, const void* model) {
  return queryPartsWorkSize(width, height, stride, model, "PART", kMainParts);
}

uint32_t faceAllPartsWorkSize(int32_t width, int32_t height, int32_t stride, const void* model) {
  return queryPartsWorkSize(width, height, stride, model, "ALLP", kAllParts);
}

int32_t faceDetectParts(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                        const void* partModel, int32_t stepX, int32_t stepY, const FaceRecord* face,
                        FacePartPoint* parts, int32_t capacity, uint32_t* count, void* work,
                        int32_t workSize) {
  const ConstPlane image = {pixels, width, height, stride};
  PartsCall call = {kMainParts, image,    partModel, stepX, stepY,   face,
                    parts,      capacity, count,     work,  workSize};
  RETURN_IF_FAILED(call.begin());
  // The pool is declared before the detector and outlives the list in run, whose nodes come from
  // it.
  PartResultPool pool(call.reserve().first(kPlainPoolSize));
  PartDetector detector;
  return call.run(detector, pool);
}

int32_t faceDetectPartsChecked(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                               const void* partModel, const void* checkModel, int32_t stepX,
                               int32_t stepY, const FaceRecord* face, FacePartPoint* parts,
                               int32_t capacity, uint32_t* count, void* work, int32_t workSize) {
  const ConstPlane image = {pixels, width, height, stride};
  PartsCall call = {kMainParts, image,    partModel, stepX, stepY,   face,
                    parts,      capacity, count,     work,  workSize};
  const CheckModel* check = nullptr;
  RETURN_IF_FAILED(call.begin(checkModel, prepareCheckModel, &check));
  PartResultPool pool(call.reserve());
  // Without a check model this is the plain detection, though its pool spans the whole reserve.
  if (check == nullptr) {
    PartDetector detector;
    return call.run(detector, pool);
  }
  // The detector keeps a pointer to the checker and shares the pool with the results, so both are
  // declared before it and destroyed after it.
  PartChecker checker;
  checker.init(*check);
  CheckedPartDetector detector(pool);
  detector.setChecker(&checker);
  return call.run(detector, pool);
}

int32_t faceDetectAllParts(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                           const void* partModel, const void* shapeModel, int32_t stepX,
                           int32_t stepY, const FaceRecord* face, FacePartPoint* parts,
                           int32_t capacity, uint32_t* count, void* work, int32_t workSize) {
  const ConstPlane image = {pixels, width, height, stride};
  PartsCall call = {kAllParts, image,    partModel, stepX, stepY,   face,
                    parts,     capacity, count,     work,  workSize};
  // Stays null if the caller passes no shape model, and run then reports the points as detected.
  const ShapeRegularizerModel* shapes = nullptr;
  RETURN_IF_FAILED(call.begin(shapeModel, prepareShapeRegularizer, &shapes));
  PartResultPool pool(call.reserve());
  PartDetector detector;
  return call.run(detector, pool, shapes);
}

int32_t faceCheckParts(const FaceRecord* face, const FacePartPoint* points, int32_t pointCount,
                       const void* checkModel, uint8_t* plausible) {
  // This comes before the null checks, so a wrong count is reported as such even when the pointers
  // are null.
  if (pointCount != kMainPointCount) {
    return FACE_ERROR_INVALID_POINTS;
  }
  if (face == nullptr || points == nullptr || plausible == nullptr) {
    return FACE_ERROR_INVALID_ARGUMENT;
  }
  const CheckModel* model = nullptr;
  RETURN_IF_FAILED(prepareCheckModel(checkModel, &model));
  if (!isFaceSizeInRange(*face)) {
    return FACE_ERROR_OUT_OF_RANGE;
  }
  MainPoints mainPoints = {};
  // `plausible` is written only once the points have been read, so a failed call leaves it as it
  // was.
  RETURN_IF_FAILED(readMainPoints(points, pointCount, &mainPoints));
  PartChecker checker;
  checker.init(*model);
  *plausible = checker.check(FaceInfo::from(*face), mainPoints) ? 1 : 0;
  return kOk;
}

}  // namespace qev::face

#include "qev/face/detection.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "detector/face_detector.h"
#include "frame/arguments.h"
#include "frame/numeric.h"

namespace qev::face {
namespace {

constexpr int32_t kMinCandidateCount = 256;
constexpr uint64_t kMinCandidatePoolSize = kMinCandidateCount * CandidatePool::kNodeSize;

constexpr uint32_t kFirstVersion = 1;
constexpr uint32_t kLargestFirstVersion = 2;
constexpr float kMaxMarginFraction = 0.5f;

// By public mode number.
constexpr StabilizeMode kStabilizeModes[] = {
    StabilizeMode::kMergeOverlap, StabilizeMode::kLocalSearch, StabilizeMode::kRemoveOverlap};

constexpr FaceDetectParam kDefaultParam = {
    .version = kLargestFirstVersion,
    .size = sizeof(FaceDetectParam),
    .startScale = 1,
    .scaleFactor = kDefaultScaleFactor,
    .endScale = 0,
    .startX = 0,
    .startY = 0,
    .stepX = 2,
    .stepY = 2,
    .marginX = 0,
    .marginY = 0,
    .scoreThreshold = 0.5f,
    .stabilizationMode = kDetectModeLocalSearch,
    .largestFirst = 0,
};

// The record of an older version ends before `largestFirst`, which must not be read then.
bool hasValidVersion(const FaceDetectParam& param) {
  switch (param.version) {
    case kFirstVersion:
      return param.size == offsetof(FaceDetectParam, largestFirst);
    case kLargestFirstVersion:
      return param.size == sizeof(FaceDetectParam) && param.largestFirst <= 1;
    default:
      return true;
  }
}

bool wantsLargestFirst(const FaceDetectParam& param) {
  return param.version == kLargestFirstVersion && param.largestFirst == 1;
}

bool hasValidScales(const FaceDetectParam& param) {
  return param.startScale > 0 && param.startScale <= 1 && isWithin(param.endScale, 0, 1) &&
         param.scaleFactor >= 0 && param.scaleFactor < 1;
}

bool hasValidGrid(const FaceDetectParam& param, const ConstPlane& image) {
  return isWithin(param.startX, 0, image.width) && isWithin(param.startY, 0, image.height) &&
         isWithin(param.stepX, 1, image.width) && isWithin(param.stepY, 1, image.height) &&
         isWithin(param.marginX, 0, kMaxMarginFraction) &&
         isWithin(param.marginY, 0, kMaxMarginFraction);
}

bool isValidParam(const FaceDetectParam& param, const ConstPlane& image) {
  return hasValidScales(param) && hasValidVersion(param) && hasValidGrid(param, image) &&
         isWithin(param.scoreThreshold, 0, 1) &&
         param.stabilizationMode < std::size(kStabilizeModes);
}

int32_t marginInPixels(float fraction, int32_t windowSize) {
  return std::clamp(truncateToInt(fraction * static_cast<float>(windowSize)), 0, kMaxScanMargin);
}

// The arguments that the three detections have in common.
struct DetectionCall {
  ConstPlane image;
  const void* blob;
  const FaceDetectParam* param;
  FaceRecord* out;
  int32_t capacity;
  uint32_t* count;
  void* work;
  int32_t workSize;
  float expandX = kDefaultExpansion;
  float expandY = kDefaultExpansion;

  bool hasValidArguments() const {
    return isValidImage(image) && param != nullptr && isValidParam(*param, image) && expandX >= 1 &&
           expandY >= 1 && out != nullptr && capacity > 0 && count != nullptr;
  }

  DetectorSettings settingsFor(const FaceModel& model) const {
    return {
        .grid = {.stepX = param->stepX,
                 .stepY = param->stepY,
                 .marginX = marginInPixels(param->marginX, model.tree.windowWidth),
                 .marginY = marginInPixels(param->marginY, model.tree.windowHeight),
                 .startX = param->startX,
                 .startY = param->startY},
        .startScale = param->startScale,
        .scaleFactor = param->scaleFactor,
        .endScale = param->endScale,
        .scoreThreshold = param->scoreThreshold,
        .expandX = expandX,
        .expandY = expandY,
        .stabilizationMode = kStabilizeModes[param->stabilizationMode],
    };
  }

  void report(const CandidateList& candidates) const {
    int32_t written = 0;
    for (auto face = candidates.begin(); face != candidates.end() && written < capacity; ++face) {
      out[written++] = {face->box.x,       face->box.y,        face->box.width,  face->box.height,
                        face->angles.roll, face->angles.pitch, face->angles.yaw, face->score};
    }
    *count = written;
  }
};

// `detect` is given a detector that is ready to run, and the list to fill.
template <typename Detect>
int32_t runDetection(const DetectionCall& call, Detect detect) {
  if (!call.hasValidArguments()) {
    return FACE_ERROR_INVALID_ARGUMENT;
  }
  const FaceModel* model = nullptr;
  RETURN_IF_FAILED(prepareFaceModel(call.blob, &model));
  const uint64_t detectorSize = FaceDetector::workSize(call.image.width, call.image.height, *model);
  if (!isWorkSufficient(call.work, call.workSize, detectorSize + kMinCandidatePoolSize)) {
    return FACE_ERROR_WORK_MEMORY;
  }

  const std::span work(static_cast<uint8_t*>(call.work), call.workSize);
  CandidatePool pool(work.subspan(detectorSize));
  CandidateList candidates(pool);
  FaceDetector detector(call.settingsFor(*model));
  detector.attachWork(static_cast<int32_t>(detectorSize), work.data());
  detector.setModel(model);
  if (detect(detector, candidates) != EngineResult::kOk) {
    return FACE_ERROR_WORK_MEMORY;
  }
  call.report(candidates);
  return kOk;
}

FaceCandidate candidateOf(const FaceRecord& record) {
  const FaceInfo face = FaceInfo::from(record);
  FaceCandidate candidate = {};
  candidate.box = face.box;
  candidate.angles = face.angles;
  return candidate;
}

FaceDetectParam paramWith(int32_t stepX, int32_t stepY, float scaleFactor, float scoreThreshold,
                          uint32_t mode) {
  FaceDetectParam param = kDefaultParam;
  param.stepX = stepX;
  param.stepY = stepY;
  param.scaleFactor = scaleFactor;
  param.scoreThreshold = scoreThreshold;
  param.stabilizationMode = mode;
  return param;
}

}  // namespace

uint32_t faceDetectWorkSize(int32_t width, int32_t height, int32_t stride, const void* model) {
  const FaceModel* payload = nullptr;
  if (!isValidGeometry(width, height, stride) || prepareFaceModel(model, &payload) != kOk) {
    return 0;
  }
  return reportedWorkSize(FaceDetector::workSize(width, height, *payload) + kMinCandidatePoolSize);
}

int32_t faceGetDefaultDetectParam(FaceDetectParam* out) {
  if (out == nullptr) {
    return FACE_ERROR_INVALID_ARGUMENT;
  }
  *out = kDefaultParam;
  return kOk;
}

int32_t faceDetectWithParam(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                            const void* faceModel, const FaceDetectParam* param, FaceRecord* out,
                            int32_t capacity, uint32_t* count, void* work, int32_t workSize) {
  const bool largestFirst = param != nullptr && wantsLargestFirst(*param);
  if (largestFirst) {
    capacity = std::min(capacity, kMinCandidateCount);
  }
  const ConstPlane image = {pixels, width, height, stride};
  return runDetection({image, faceModel, param, out, capacity, count, work, workSize},
                      [&](FaceDetector& detector, CandidateList& candidates) {
                        return largestFirst
                                   ? detector.detectLargestFirst(image, candidates, capacity)
                                   : detector.detect(image, candidates);
                      });
}

int32_t faceDetect(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                   const void* faceModel, int32_t stepX, float startScale, float scaleFactor,
                   float endScale, float scoreThreshold, int32_t stepY, uint32_t mode,
                   FaceRecord* out, int32_t capacity, uint32_t* count, void* work,
                   int32_t workSize) {
  FaceDetectParam param = paramWith(stepX, stepY, scaleFactor, scoreThreshold, mode);
  param.startScale = startScale;
  param.endScale = endScale;
  return faceDetectWithParam(pixels, width, height, stride, faceModel, &param, out, capacity, count,
                             work, workSize);
}

int32_t faceDetectAroundFaces(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                              const void* faceModel, int32_t stepX, float scaleFactor,
                              float expandX, float expandY, int32_t stepY, float scoreThreshold,
                              const FaceRecord* previous, int32_t previousCount, FaceRecord* out,
                              int32_t capacity, uint32_t* count, void* work, int32_t workSize) {
  if (previous == nullptr || previousCount <= 0) {
    return FACE_ERROR_INVALID_ARGUMENT;
  }
  const ConstPlane image = {pixels, width, height, stride};
  const FaceDetectParam param =
      paramWith(stepX, stepY, scaleFactor, scoreThreshold, kDetectModeMerge);
  const DetectionCall call = {image, faceModel, &param,   out,     capacity,
                              count, work,      workSize, expandX, expandY};
  return runDetection(call, [&](FaceDetector& detector, CandidateList& candidates) {
    CandidateList faces(candidates.pool());
    for (const FaceRecord& record : std::span(previous, previousCount)) {
      faces.append(candidateOf(record));
    }
    return detector.detectAroundFaces(image, faces, candidates);
  });
}

}  // namespace qev::face

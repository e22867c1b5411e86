/*
 * Fuzzes face detection with small images and three generated detector models. Each input is
 * decoded into one set of arguments, which picks either the search of the whole image or the
 * search around earlier faces. The chosen call runs twice over the same work memory, which is
 * zeroed in between, and both runs must give the same records. The format registers itself from a
 * static initialiser.
 */
#include <cstring>

#include "fuzz_format.h"
#include "qev/face/detection.h"
#include "support/detector_model.h"

namespace qev::face::fuzz {
namespace {

constexpr int32_t kMaxSide = 36;

std::vector<test::Blob> makeModels() {
  return {test::trainedDetector().toBlob(), test::detectorOfAllCodes(false).toBlob(),
          test::detectorOfAllCodes(true).toBlob()};
}

// Decoded once and then constant, so that both runs get identical arguments.
struct Call {
  test::Image image;
  FaceDetectParam param;
  std::vector<FaceRecord> previous;  // none: search the whole image
  float expandX;
  float expandY;
  int32_t capacity;
};

FaceDetectParam makeParam(Input& input) {
  constexpr float kSlowestFactor = 0.9f;
  FaceDetectParam param;
  // The defaults come first, so that a field not drawn below still holds a defined value.
  faceGetDefaultDetectParam(&param);
  param.version = input.integer(2, 3);
  param.startScale = input.real(1, 0.1f);
  param.scaleFactor = input.real(0, kSlowestFactor);
  // A factor of 0.95 becomes 0.9, while a NaN or a factor of 1 or more fails this test and reaches
  // the library unchanged.
  if (param.scaleFactor > kSlowestFactor && param.scaleFactor < 1) {
    param.scaleFactor = kSlowestFactor;  // valid, but it may ask for millions of scales
  }
  param.endScale = input.real(0, 1);
  param.startX = input.integer(0, kMaxSide);
  param.startY = input.integer(0, kMaxSide);
  param.stepX = input.integer(1, 30);
  param.stepY = input.integer(1, 30);
  param.marginX = input.real(0, 0.5f);
  param.marginY = input.real(0, 0.5f);
  param.scoreThreshold = input.real(0, 1);
  param.stabilizationMode = input.integer(0, 2);
  param.largestFirst = input.integer(0, 1);
  return param;
}

Call makeCall(Input& input) {
  // Braced initialisers are evaluated from left to right, so the same input gives the same call
  // with every compiler.
  Call call = {input.image(kMaxSide), makeParam(input), {},
               input.real(1, 3),      input.real(1, 3), input.choice(1, 8)};
  for (int32_t count = input.choice(0, 2); count > 0; --count) {
    call.previous.push_back(input.face());
  }
  return call;
}

std::vector<FaceRecord> detect(const Call& call, const void* model, test::OddBuffer& work) {
  const test::Image& image = call.image;
  const FaceDetectParam& param = call.param;
  // Value-initialised, so that records which the library leaves unwritten are equal in both runs
  // and run() can compare the whole capacity.
  std::vector<FaceRecord> faces(call.capacity);
  uint32_t count = 0;
  if (call.previous.empty()) {
    faceDetectWithParam(image.data(), image.width, image.height, image.stride, model, &param,
                        faces.data(), call.capacity, &count, work.data(), work.size());
  } else {
    // Of the parameters, only the steps, the scale factor and the score threshold reach this call.
    faceDetectAroundFaces(image.data(), image.width, image.height, image.stride, model, param.stepX,
                          param.scaleFactor, call.expandX, call.expandY, param.stepY,
                          param.scoreThreshold, call.previous.data(),
                          static_cast<int32_t>(call.previous.size()), faces.data(), call.capacity,
                          &count, work.data(), work.size());
  }
  // The return values are not looked at, since wild arguments may be refused. The bound on the
  // count must hold either way.
  require(count <= faces.size(), "the count is within the capacity");
  return faces;
}

void run(Input& input, void* model) {
  const Call call = makeCall(input);
  const test::Image& image = call.image;
  const uint32_t size = faceDetectWorkSize(image.width, image.height, image.stride, model);
  if (std::optional<test::OddBuffer> work = workMemory(size)) {
    const std::vector<FaceRecord> first = detect(call, model, *work);
    // The first run leaves its own data behind. Zeros give the second a different start, so a read
    // of memory that was not yet written can show up as a difference in the records.
    std::memset(work->data(), 0, work->size());
    const std::vector<FaceRecord> second = detect(call, model, *work);
    require(std::memcmp(first.data(), second.data(), first.size() * sizeof(FaceRecord)) == 0,
            "what the work memory held does not matter");
  }
}

const bool registered = addFormat({.makeModels = makeModels, .run = run});

}  // namespace
}  // namespace qev::face::fuzz

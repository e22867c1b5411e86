// What the tests of the calls that analyse one face share.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "image/feature_image.h"
#include "main_points.h"
#include "normalizer/face_normalizer.h"
#include "planes.h"
#include "qev/face/face.h"
#include "support/blob_writer.h"
#include "support/odd_buffer.h"

namespace qev::face::test {

inline constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
inline constexpr uint32_t kUntouched = 0xdeadbeef;

using WorkSizeQuery = uint32_t (*)(int32_t, int32_t, int32_t, const void*);

// A face in an image, with the truth about it.
struct Sitter {
  Sitter(const DrawnFace& face = {{80, 60}, 80}, uint32_t seed = 1)
      : drawn(face), image(drawScene(160, 120, {face}, seed)) {}

  DrawnFace drawn;
  Image image;
  FaceRecord record = drawn.record(image);
  std::array<FacePartPoint, 4> points = drawn.mainPoints();

  LocatedFace located() const {
    const auto at = [this](int index) { return Point{points[index].x, points[index].y}; };
    return LocatedFace::fromRelative(planeOf(image), FaceInfo::from(record),
                                     {at(0), at(1), at(2), at(3)});
  }
};

// The arguments of a call, valid until a test changes them. Work memory is exactly as queried.
struct Analysis {
  Analysis(Sitter subject, const Blob& blob, WorkSizeQuery query)
      : sitter(std::move(subject)), model(blob), work(query(width, height, stride, model.data())) {}
  Analysis(const Analysis&) = delete;

  Sitter sitter;
  const uint8_t* pixels = sitter.image.data();
  int32_t width = sitter.image.width;
  int32_t height = sitter.image.height;
  int32_t stride = sitter.image.stride;
  OddBuffer model;
  OddBuffer work;
  const void* modelData = model.data();
  const FaceRecord* face = &sitter.record;
  const FacePartPoint* points = sitter.points.data();
  int32_t pointCount = 4;
  void* workData = work.data();
  int32_t workSize = work.size();
};

inline Image normalized(const LocatedFace& face, int32_t width, int32_t height, int32_t alignType,
                        PoseAngles* angles = nullptr) {
  const AlignType type{alignType};
  OddBuffer work(FaceNormalizer::getWorkSize(face.image.width, face.image.height, type));
  FaceNormalizer normalizer;
  normalizer.attachWork(work.size(), work.data());
  Image result(width, height);
  EXPECT_EQ(normalizer.normalize(planeOf(result), face, type), EngineResult::kOk);
  if (angles != nullptr) {
    *angles = normalizer.getAngles();
  }
  return result;
}

// What a classifier should be given for this face image.
inline std::vector<uint8_t> windowOf(Image face, bool mirrored, bool featurePlanes) {
  for (int32_t y = 0; mirrored && y < face.height; ++y) {
    std::reverse(&face.at(0, y), &face.at(0, y) + face.width);
  }
  if (!featurePlanes) {
    return face.pixels;
  }
  std::vector<uint8_t> planes(4 * face.pixels.size());
  buildFeatureImage(planeOf(face), planes.data(), 4 * face.width, face.width);
  return planes;
}

// A change to a valid model, and whether that is still accepted.
template <typename Spec>
struct ModelCase {
  const char* name;
  std::function<void(Spec&)> change;
  bool accepted = false;
};

// `accepts` is given the model. The unchanged one is also cut short, at many lengths.
template <typename Spec>
void expectVerdicts(const Spec& valid, const std::function<bool(void*)>& accepts,
                    const std::vector<ModelCase<Spec>>& cases) {
  const auto expectVerdict = [&](const Blob& blob, bool accepted) {
    OddBuffer model(blob);
    EXPECT_EQ(accepts(model.data()), accepted);
    EXPECT_EQ(accepts(model.data()), accepted) << "the second time";
    EXPECT_TRUE(accepted || model.contents() == blob);
  };
  const Blob whole = valid.toBlob();
  expectVerdict(whole, true);
  for (size_t size = 36; size + 4 < whole.size(); size += 4 + size / 64 * 4) {
    SCOPED_TRACE(size);
    expectVerdict(resized(whole, size), false);
  }
  for (const auto& [name, change, accepted] : cases) {
    SCOPED_TRACE(name);
    Spec spec = valid;
    change(spec);
    expectVerdict(spec.toBlob(), accepted);
  }
}

template <typename Payload>
std::function<bool(void*)> preparedBy(int32_t (*prepare)(const void*, const Payload**)) {
  return [prepare](void* blob) {
    const Payload* payload = nullptr;
    return prepare(blob, &payload) == 0;
  };
}

}  // namespace qev::face::test

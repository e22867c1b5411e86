// The formats of every call that analyses one face.
#include <cstring>
#include <functional>

#include "fuzz_format.h"
#include "qev/face/face.h"
#include "support/estimator_models.h"
#include "support/feature_models.h"
#include "support/part_models.h"

namespace qev::face::fuzz {
namespace {

using namespace test;

constexpr int32_t kMaxSide = 36;
// One size for the output of every call that goes through `Subject::run`, so it has to cover the
// three point arrays of `detectParts` as well as the longest feature.
constexpr size_t kOutputSize = kFeatureStrideRF03;

// The image, face and four main points that a run hands to the library. They are drawn from the
// input in a fixed order: image, face, then the offsets of the points. Reordering the members
// would change what an existing input means.
struct Subject {
  explicit Subject(Input& input) : image(input.image(kMaxSide)), face(input.face()) {
    for (FacePartPoint& point : points) {
      point.x += input.real(0, 0.3f);
      point.y += input.real(0, 0.3f);
    }
  }

  // Runs `call` in two fills of the work memory, each time with room for the largest output.
  void run(uint32_t (*query)(int32_t, int32_t, int32_t, const void*), const void* model,
           const std::function<void(void* out, OddBuffer& work)>& call) const {
    // The buffer is sized by the library's own query, so each run also tests that the reported
    // figure is enough. If there is no buffer, `call` is skipped.
    std::optional<OddBuffer> work =
        workMemory(query(image.width, image.height, image.stride, model));
    if (work) {
      Blob first(kOutputSize);
      Blob second(kOutputSize);
      // `call` runs twice and has to do the same both times, so callers draw their values from the
      // input beforehand. The first run sees the memory as `workMemory` left it, the second sees
      // zeros.
      call(first.data(), *work);
      std::memset(work->data(), 0, work->size());
      call(second.data(), *work);
      // Whole buffers are compared, including bytes that `call` left untouched, so both have to
      // start out alike.
      require(first == second, "what the work memory held does not matter");
    }
  }

  Image image;
  FaceRecord face;
  std::array<FacePartPoint, 4> points = DrawnFace{{0, 0}, 1}.mainPoints();
};

// Two ranges of yaw for each main part, with every code that the format allows.
PartModelSpec smallParts(const char* kind) {
  constexpr int32_t kSide = 4;
  // Seeded with a constant and not from the fuzz input, so the starting model does not depend on
  // the input.
  Random random(1);
  PartModelSpec model = {.kind = kind, .poseCentres = {0}, .poseHalfWidth = 1};
  // Parts i and i + 4 share an id and a node code but differ in search offset and first scale. For
  // example, i = 5 has the second id and code 11 like i = 1, but starts at scale 1.2 and searches
  // from 5.
  for (int32_t i = 0; i < 8; ++i) {
    PartSpec& part = model.parts.emplace_back(pinnedPart(kMainIds[i % 4], {0.5f, 0.5f}));
    const NodeSpec node = randomNode(random, std::array{8, 11, 34, 35}[i % 4], 2, kSide * kSide);
    part.cascade = {.windowWidth = kSide,
                    .windowHeight = kSide,
                    .featurePlanes = i % 3 == 0,
                    .records = {{node}}};
    // Odd parts get a second record, so that cascades of one and of two records both occur.
    if (i % 2 == 1) {
      part.cascade.records.push_back({flippedNode(node, -1)});
    }
    part.searchX = part.searchY = i;
    part.searchWidth = part.searchHeight = 7;
    part.firstScale = i < 4 ? 1 : 1.2f;
    part.lastScale = 0.5f;
    part.curve = {.x = {-50, 50}, .y = {0, 1}};
  }
  return model;
}

Blob pinnedOutline() {
  PartModelSpec model = {.kind = "ALLP"};
  for (const auto [x, y] : outlineOf({})) {
    // The slot is the number of parts added so far, so the first outline point gets slot 0.
    // Dividing by the frame size turns its coordinates into fractions.
    model.parts.push_back(
        pinnedPart(idOfSlot(countOf(model.parts)), {x / kFrameSize, y / kFrameSize}));
  }
  return model.toBlob();
}

// With both kinds of second model; either may be null.
void detectParts(Input& input, const void* model, const void* check, const void* shapes) {
  const Subject subject(input);
  const Image& image = subject.image;
  const int32_t stepX = input.integer(1, 5);
  const int32_t stepY = input.integer(1, 5);
  const auto query = [](int32_t width, int32_t height, int32_t stride, const void* blob) {
    // The three calls below share one work buffer, so it takes the larger of the two figures.
    return std::max(facePartsWorkSize(width, height, stride, blob),
                    faceAllPartsWorkSize(width, height, stride, blob));
  };
  subject.run(query, model, [&](void* out, OddBuffer& work) {
    // The three results lie side by side: the plain call at 0, the checked one at kMainPartCount,
    // and all parts at twice that. None overwrites another, so the comparison in `run` covers them
    // all.
    auto* parts = static_cast<FacePartPoint*>(out);
    uint32_t count = 0;
    // Captures `count` by reference because each call reuses it; it has to be tested before the
    // next call replaces it.
    const auto requireCountWithin = [&count](uint32_t capacity) {
      require(count <= capacity, "the count is within the capacity");
    };
    faceDetectParts(image.data(), image.width, image.height, image.stride, model, stepX, stepY,
                    &subject.face, parts, kMainPartCount, &count, work.data(), work.size());
    requireCountWithin(kMainPartCount);
    faceDetectPartsChecked(image.data(), image.width, image.height, image.stride, model, check,
                           stepX, stepY, &subject.face, parts + kMainPartCount, kMainPartCount,
                           &count, work.data(), work.size());
    requireCountWithin(kMainPartCount);
    faceDetectAllParts(image.data(), image.width, image.height, image.stride, model, shapes, stepX,
                       stepY, &subject.face, parts + 2 * kMainPartCount, kAllPartCount, &count,
                       work.data(), work.size());
    requireCountWithin(kAllPartCount);
  });
}

void runParts(Input& input, void* model) {
  // Built on first use and then shared by all later inputs.
  static Blob check = drawnFaceCheck().toBlob();
  detectParts(input, model, check.data(), nullptr);
}

void runShapes(Input& input, void* model) {
  // Here the shapes are the model under test, so the parts come from a fixed model with its points
  // pinned to the outline.
  static Blob parts = pinnedOutline();
  detectParts(input, parts.data(), nullptr, model);
}

std::vector<Blob> makeChecks() {
  CheckSpec early = drawnFaceCheck();
  early.format = "CHK1";
  // The CHK1 model keeps a single component, while the second model keeps the full set.
  early.components.resize(1);
  return {early.toBlob(), drawnFaceCheck().toBlob()};
}

void runCheck(Input& input, void* model) {
  const Subject subject(input);
  // The results are ignored, and these calls take no work memory, so `Subject::run` is not needed.
  uint8_t plausible = 0;
  faceCheckParts(&subject.face, subject.points.data(), 4, model, &plausible);
  float angles[3];
  float corners[8];
  // Takes no model; it runs here because it needs the same face and points. Its image size is
  // drawn separately from that of the subject.
  faceEstimatePose(input.integer(1, 640), input.integer(1, 480), &subject.face,
                   subject.points.data(), 4, angles, corners);
}

// One for each align type.
template <typename Make>
std::vector<Blob> withEveryAlignment(Make make) {
  std::vector<Blob> models;
  // Gives six models, with an aligned face of 64 by 64 for type 6 and 16 by 16 for the others.
  for (int32_t type = 1; type <= 6; ++type) {
    const int32_t side = type == 6 ? 64 : 16;
    models.push_back(make({.outWidth = side, .outHeight = side, .alignType = type}).toBlob());
  }
  return models;
}

// The window is the whole aligned face, and the single node is drawn for its pixel count, which is
// 256 at 16 by 16. The code is also the seed, so equal arguments describe the same tree.
TreeSpec smallTree(const FeatureHeaderSpec& face, int32_t code, bool featurePlanes) {
  Random random(code);
  return {.windowWidth = face.outWidth,
          .windowHeight = face.outHeight,
          .featurePlanes = featurePlanes,
          .records = {{randomNode(random, code, 2, face.outWidth * face.outHeight)}}};
}

AttributeModelSpec smallAttributes(const FeatureHeaderSpec& face) {
  AttributeModelSpec model;
  // Varies the flags across the records: only code 2 is mirrored, and only code 1 goes without
  // feature planes.
  for (const int32_t code : {1, 2, 31}) {
    model.records.push_back({.id = code,
                             .faceWidth = face.outWidth,
                             .faceHeight = face.outHeight,
                             .alignType = face.alignType,
                             .mirror = code == 2,
                             .tree = smallTree(face, code, code != 1),
                             .curve = {{0, 9}, {0, 1}}});
  }
  return model;
}

void runAttributes(Input& input, void* model) {
  const Subject subject(input);
  const Image& image = subject.image;
  subject.run(faceAttributesWorkSize, model, [&](void* out, OddBuffer& work) {
    // Local to one call, so the comparison in `run` sees the entries in `out` but not their count.
    uint32_t count = 0;
    faceEstimateAttributes(image.data(), image.width, image.height, image.stride, model,
                           &subject.face, subject.points.data(), 4,
                           static_cast<FaceAttribute*>(out), 8, &count, work.data(), work.size());
  });
}

AgeModelSpec smallAges(const FeatureHeaderSpec& face) {
  AgeModelSpec model;
  for (const int32_t code : {1, 2}) {
    TreeSpec tree = smallTree(face, code, code == 2);
    const NodeSpec node = tree.records[0].node;
    // Replaces the record of `smallTree` but keeps its window and node. Record 0 leads to 1 and 2,
    // and record 2 leads to 3 and back to 1, so record 1 is reached by two paths. Records 1 and 3
    // are left empty.
    tree.records = {{.node = node, .children = {1, 2}, .margins = {0, 0}},
                    {},
                    {.node = node, .children = {3, 1}, .margins = {-9, 9}},
                    {}};
    model.records.push_back({.alignType = face.alignType,
                             .tree = tree,
                             .labels = {{20, 30}, {3, 9}, {7, 7}, {255, 0}}});
  }
  // A third record that sets nothing but its mirror pair, next to the two that carry trees.
  model.records.push_back({.mirror = {{0, 1}}});
  return model;
}

void runAge(Input& input, void* model) {
  const Subject subject(input);
  const Image& image = subject.image;
  subject.run(faceAgeWorkSize, model, [&](void* out, OddBuffer& work) {
    auto* range = static_cast<uint8_t*>(out);
    faceEstimateAge(image.data(), image.width, image.height, image.stride, model, &subject.face,
                    subject.points.data(), 4, range, work.data(), work.size());
    AgeDistribution distribution = {};
    uint32_t age = 0;
    // Runs even if the estimate failed, and then converts whatever `out` held before.
    faceAgeRangeToDistribution(range, &distribution, &age);
  });
}

RF03Spec smallRF03(const FeatureHeaderSpec& face) { return randomRF03(face, 2); }

// With few elements, so that damage often hits something else.
PDM4Spec thinned(PDM4Spec model) {
  for (MultiOutputNodeSpec& node : model.sequence.nodes) {
    node.elements.resize(2);
  }
  // Ties the two flags together, so a model has both or neither.
  model.mirrorNegativeYaw = model.sequence.featurePlanes;
  return model;
}

PDM4Spec smallPDM4(const FeatureHeaderSpec& face) { return thinned(randomPDM4(face)); }

SVM3Spec smallSVM3(const FeatureHeaderSpec& face) {
  SVM3Spec model = randomSVM3(face);
  std::ranges::transform(model.subModels, model.subModels.begin(), thinned);
  return model;
}

// One body for three kinds of feature. The stride also tells them apart: it decides at compile
// time whether attributes are passed, so no other kind may share the stride of SVM3.
template <auto query, auto extract, auto compare, size_t stride>
void runFeatures(Input& input, void* model) {
  const Subject subject(input);
  const Image& image = subject.image;
  // Drawn for every kind, even where it goes unused, so that all kinds consume the input alike.
  const FaceAttribute smile = {kAttributeSmile, input.real(0, 100)};
  subject.run(query, model, [&](void* out, OddBuffer& work) {
    // Has exactly `stride` bytes, so a write past the feature is not hidden by the larger `out`.
    // It starts as zeros, so a failed extraction still gives equal bytes in both runs.
    std::vector<int8_t> feature(stride);
    // The optional attributes go between the point count and the output; an empty pack leaves the
    // plain argument list.
    const auto extractWith = [&](auto... attributes) {
      extract(image.data(), image.width, image.height, image.stride, model, &subject.face,
              subject.points.data(), 4, attributes..., feature.data(), work.data(), work.size());
    };
    if constexpr (stride == kFeatureStrideSVM3) {
      extractWith(&smile, 1);
    } else {
      extractWith();
    }
    std::memcpy(out, feature.data(), stride);
    // Two registered features filled with ones. The comparison runs even after a failed
    // extraction, and its score and index are dropped.
    const std::vector<int8_t> registered(2 * stride, 1);
    float score = 0;
    int32_t index = 0;
    compare(feature.data(), registered.data(), 2, model, &score, &index, nullptr);
  });
}

// Initialising this constant is what registers the formats, each a maker of starting models paired
// with the function that runs one. The chain stops at the first `addFormat` that yields false, and
// the formats after it stay unregistered.
const bool registered =
    addFormat({[] {
                 return std::vector{smallParts("PART").toBlob(), smallParts("ALLP").toBlob()};
               },
               runParts}) &&
    addFormat({[] { return std::vector<Blob>{drawnFaceShapes().toBlob()}; }, runShapes}) &&
    addFormat({makeChecks, runCheck}) &&
    addFormat({[] { return withEveryAlignment(smallAttributes); }, runAttributes}) &&
    addFormat({[] { return withEveryAlignment(smallAges); }, runAge}) &&
    addFormat({[] { return withEveryAlignment(smallRF03); },
               runFeatures<faceFeatureRF03WorkSize, faceExtractFeatureRF03, faceCompareFeatureRF03,
                           kFeatureStrideRF03>}) &&
    addFormat({[] { return withEveryAlignment(smallPDM4); },
               runFeatures<faceFeaturePDM4WorkSize, faceExtractFeaturePDM4, faceCompareFeaturePDM4,
                           kFeatureStridePDM4>}) &&
    addFormat({[] { return withEveryAlignment(smallSVM3); },
               runFeatures<faceFeatureSVM3WorkSize, faceExtractFeatureSVM3, faceCompareFeatureSVM3,
                           kFeatureStrideSVM3>});

}  // namespace
}  // namespace qev::face::fuzz

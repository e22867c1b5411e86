// Draws three faces, detects them, locates their parts and prints their poses, smiles and ages.
// Saves the marked picture as face_analysis.png.
//
// A game would load trained models from files. These come from the face library's test support,
// and know only drawn faces.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "qev/face/face.h"
#include "support/detector_model.h"
#include "support/estimator_models.h"
#include "support/part_models.h"
#include "support/picture.h"

namespace {

using namespace qev::face;
using qev::examples::Color;
using qev::examples::Picture;

constexpr int kWidth = 640;
constexpr int kHeight = 400;
// One byte for each pixel, and no padding between rows.
constexpr int kStride = kWidth;
constexpr int kMaxFaces = 8;
constexpr float kAllowedError = 0.05f;  // of a face's size

// Writable, and not moved once the library has seen them.
struct Models {
  std::vector<uint8_t> detector = test::trainedDetector().toBlob();
  std::vector<uint8_t> parts = test::trainedParts().toBlob();
  std::vector<uint8_t> check = test::drawnFaceCheck().toBlob();
  std::vector<uint8_t> attributes = test::drawnFaceAttributes().toBlob();
  std::vector<uint8_t> ages = test::drawnFaceAges().toBlob();
};

// What the analysis learns about one face. The corners are four x values followed by four y
// values, as shares of the picture's width and height.
struct Person {
  FaceRecord face;
  FacePartPoint points[kMainPartCount];
  float angles[3];
  float corners[8];
  FaceAttribute attributes[kMaxAttributeCount];
  uint8_t ageRange[2];
};

// The faces are listed from left to right. main relies on this order when it pairs them with the
// detected people.
std::vector<test::DrawnFace> makeScene() {
  std::vector<test::DrawnFace> faces = {
      {{130, 190}, 170, 0.08f}, {{350, 130}, 125, -0.07f}, {{520, 280}, 140}};
  faces[1].look.mouth.radiusX = 35;
  return faces;
}

// Owns the models and the work memory. findPeople detects the faces, then fills one Person for
// each in two steps: locateParts writes the points, and describe derives the pose, attributes and
// age from them.
class Analyser {
 public:
  // One block of work memory serves every call.
  Analyser()
      : work_(std::max({faceDetectWorkSize(kWidth, kHeight, kStride, models_.detector.data()),
                        facePartsWorkSize(kWidth, kHeight, kStride, models_.parts.data()),
                        faceAttributesWorkSize(kWidth, kHeight, kStride, models_.attributes.data()),
                        faceAgeWorkSize(kWidth, kHeight, kStride, models_.ages.data())})) {}

  // Leaves out the faces that cannot be analysed.
  std::vector<Person> findPeople(const uint8_t* pixels) {
    FaceDetectParam param;
    faceGetDefaultDetectParam(&param);
    FaceRecord faces[kMaxFaces];
    // Starts at 0, so the loop below does nothing if the call leaves it alone.
    uint32_t count = 0;
    faceDetectWithParam(pixels, kWidth, kHeight, kStride, models_.detector.data(), &param, faces,
                        kMaxFaces, &count, work_.data(), work_.size());

    std::vector<Person> people;
    for (uint32_t i = 0; i < count; ++i) {
      Person person = {};
      person.face = faces[i];
      // The order matters, because describe reads the points that locateParts has filled in. A
      // face that fails either step is dropped, so the result can be shorter than the count.
      if (locateParts(pixels, person) && describe(pixels, person)) {
        people.push_back(person);
      }
    }
    return people;
  }

 private:
  bool locateParts(const uint8_t* pixels, Person& person) {
    uint32_t count = 0;
    const int32_t status = faceDetectPartsChecked(
        pixels, kWidth, kHeight, kStride, models_.parts.data(), models_.check.data(), 1, 1,
        &person.face, person.points, kMainPartCount, &count, work_.data(), work_.size());
    // A partial set of points counts as a failure, since describe passes on the full
    // kMainPartCount.
    return status == 0 && count == kMainPartCount;
  }

  bool describe(const uint8_t* pixels, Person& person) {
    uint32_t count = 0;
    // Stops at the first estimate that fails. The pose comes from the face and its points alone,
    // while the other two also read the pixels. They run one after the other, so they can share
    // the work memory.
    return faceEstimatePose(kWidth, kHeight, &person.face, person.points, kMainPartCount,
                            person.angles, person.corners) == 0 &&
           faceEstimateAttributes(pixels, kWidth, kHeight, kStride, models_.attributes.data(),
                                  &person.face, person.points, kMainPartCount, person.attributes,
                                  kMaxAttributeCount, &count, work_.data(), work_.size()) == 0 &&
           faceEstimateAge(pixels, kWidth, kHeight, kStride, models_.ages.data(), &person.face,
                           person.points, kMainPartCount, person.ageRange, work_.data(),
                           work_.size()) == 0;
  }

  // Has to be declared before work_: members are initialised in this order, and the size of the
  // work memory is computed from the models.
  Models models_;
  std::vector<uint8_t> work_;
};

// A point is relative to its face's box, and the box is relative to the picture. With face.x =
// 0.25, face.width = 0.2 and point.x = 0.5, the result is (0.25 + 0.1) * 640 = 224 pixels.
test::Position toPixels(const FaceRecord& face, const FacePartPoint& point) {
  return {(face.x + face.width * point.x) * kWidth, (face.y + face.height * point.y) * kHeight};
}

// Returns the largest error of a point, as a share of the face's size.
float report(const Person& person, const test::DrawnFace& truth, const test::Image& image) {
  float worst = 0;
  for (int part = 0; part < kMainPartCount; ++part) {
    const test::Position found = toPixels(person.face, person.points[part]);
    // The true point goes through the same conversion with the true box, so an error in the
    // detected box counts towards the distance too.
    const test::Position drawn = toPixels(truth.record(image), truth.mainPoints()[part]);
    worst = std::max(worst, std::hypot(found.x - drawn.x, found.y - drawn.y));
  }
  // Looks the attribute up by its id, so its place in the array does not matter.
  const FaceAttribute* smile =
      std::ranges::find(person.attributes, kAttributeSmile, &FaceAttribute::id);
  std::printf("%3.0f, %3.0f  %5.2f (%5.2f)  %5.2f  %5.2f  %5.0f  %2d-%2d  %8.1f px\n",
              truth.centre.x, truth.centre.y, person.angles[0], truth.roll, person.angles[1],
              person.angles[2], smile->score, person.ageRange[1], person.ageRange[0], worst);
  // Dividing by the size makes large and small faces comparable: 5 pixels on a face of size 125
  // give 0.04, which passes the limit of 0.05.
  return worst / truth.size;
}

// The detected box in yellow, the fitted frame in green and the parts in red.
void mark(Picture& picture, const Person& person) {
  constexpr Color kYellow = {255, 220, 60};
  constexpr Color kGreen = {60, 230, 90};
  constexpr Color kRed = {255, 60, 60};
  const FaceRecord& face = person.face;
  picture.drawBox(face.x * kWidth, face.y * kHeight, face.width * kWidth, face.height * kHeight,
                  kYellow);
  const float* xs = person.corners;
  const float* ys = person.corners + 4;
  for (int from = 0; from < 4; ++from) {
    // Wraps from corner 3 back to corner 0, which closes the frame.
    const int to = (from + 1) % 4;
    picture.drawLine(xs[from] * kWidth, ys[from] * kHeight, xs[to] * kWidth, ys[to] * kHeight,
                     kGreen);
  }
  for (const FacePartPoint& point : person.points) {
    const test::Position pixel = toPixels(face, point);
    picture.drawDot(pixel.x, pixel.y, 3, kRed);
  }
}

Picture pictureOf(const test::Image& image) {
  Picture picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t grey = image.at(x, y);
      picture.setPixel(x, y, {grey, grey, grey});
    }
  }
  return picture;
}

}  // namespace

int main() {
  const std::vector<test::DrawnFace> scene = makeScene();
  const test::Image image = test::drawScene(kWidth, kHeight, scene);
  // The Analyser is a temporary, so its models and work memory are released at the end of this
  // statement. The people are returned by value and stay.
  std::vector<Person> people = Analyser().findPeople(image.data());
  // The loop below indexes both lists together, so a missing face and an extra one both end the
  // program here.
  if (people.size() != scene.size()) {
    std::fprintf(stderr, "Found %zu of %zu faces.\n", people.size(), scene.size());
    return 1;
  }
  // Detection promises no order that the code relies on. Sorting by the left edge lines the people
  // up with the scene.
  std::ranges::sort(people, {}, [](const Person& person) { return person.face.x; });

  Picture picture = pictureOf(image);
  float worstError = 0;
  std::puts("face at    roll (drawn)  pitch    yaw  smile    age  worst point");
  for (size_t i = 0; i < people.size(); ++i) {
    worstError = std::max(worstError, report(people[i], scene[i], image));
    mark(picture, people[i]);
  }
  if (!picture.save("face_analysis.png")) {
    std::fputs("Could not write face_analysis.png.\n", stderr);
    return 1;
  }
  // The picture is saved before this check, so it can be looked at even when the error is too
  // large.
  return worstError <= kAllowedError ? 0 : 1;
}

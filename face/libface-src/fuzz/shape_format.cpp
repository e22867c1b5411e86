/*
 * Fuzzes the shape tracker with a fit on one image and a track into the next. The fit starts from
 * a drawn face and slightly moved points. Its state is then damaged, and the face is drawn again
 * up to 8 pixels further along x on the same background. Tracking runs twice from that one state,
 * with the work memory zeroed in between, and must end in the same bytes both times.
 */
#include <cstring>

#include "fuzz_format.h"
#include "qev/face/shape.h"
#include "support/tracker_model.h"

namespace qev::face::fuzz {
namespace {

using StateBytes = std::vector<uint8_t>;

constexpr int32_t kMaxSide = 64;

std::vector<test::Blob> makeModels() {
  // The second model differs from the first only in having both settings at 1 throughout, so
  // inputs can also reach what those turn on.
  test::TrackerSpec crossing = test::drawnFaceTracker();
  for (test::TrackerSpec::Level& level : crossing.levels) {
    level.crossSearch.fill(1);
    level.normalize.fill(1);
  }
  return {test::drawnFaceTracker().toBlob(), crossing.toBlob()};
}

StateBytes bytesOf(const FaceShapeState& state) {
  const auto* first = reinterpret_cast<const uint8_t*>(&state);
  return {first, first + sizeof(state)};
}

// Now and then large enough for the flow to use a pyramid.
test::Image makeBackground(Input& input) {
  const bool large = input.choice(0, 3) == 3;
  // The large sides, 240 to 243 and 180 to 183, take in every remainder of a division by 4, so
  // repeated halving meets uneven sizes too.
  const int32_t width = large ? input.choice(240, 243) : kMaxSide - input.choice(0, kMaxSide - 1);
  const int32_t height = large ? input.choice(180, 183) : kMaxSide - input.choice(0, kMaxSide - 1);
  return {width, height, 90, input.choice(0, 3)};
}

// Takes the image by value, so the background stays without a face and can serve for both frames.
test::Image withFace(test::Image image, const test::DrawnFace& face) {
  test::drawFace(image, face);
  return image;
}

void damageState(Input& input, FaceShapeState& state) {
  StateBytes bytes = bytesOf(state);
  input.damage(bytes);
  std::memcpy(&state, bytes.data(), sizeof(state));
  // Overwritten bytes can throw a float far off, so these fields also get a small shift, usually
  // of at most 1, to reach states that are only slightly wrong. Of x and y, this moves just the
  // first element.
  float* const fields[] = {state.x,        state.y,          &state.centerX,
                           &state.centerY, &state.faceWidth, &state.faceHeight};
  for (float* field : fields) {
    *field += input.real(0, 1);
  }
}

void trackTwice(const test::Image& current, const test::Image& previous, const void* model,
                const FaceShapeState& start, test::OddBuffer& work) {
  // Each run works on its own copy of the start, so the first cannot influence the second through
  // the state.
  const auto track = [&] {
    FaceShapeState state = start;
    const int32_t result =
        faceShapeTrack(current.data(), previous.data(), current.width, current.height,
                       current.stride, model, 40, &state, work.data(), work.size());
    // Only success and a lost shape may change the state; after any other result it must equal the
    // start byte for byte.
    require(result == 0 || result == FACE_ERROR_SHAPE_LOST || bytesOf(state) == bytesOf(start),
            "a call that could not run leaves the state alone");
    return bytesOf(state);
  };
  const StateBytes first = track();
  std::memset(work.data(), 0, work.size());
  require(track() == first, "what the work memory held does not matter");
}

void run(Input& input, void* model) {
  const test::Image background = makeBackground(input);
  const auto [width, height] = std::pair(background.width, background.height);
  const uint32_t size = faceShapeWorkSize(width, height, background.stride, model,
                                          width - input.choice(0, width - 1), height, 1);
  // One choice in eight offers a size between 0 and the queried one, to try memory that is too
  // small. A 0 becomes the token size of workMemory().
  std::optional<test::OddBuffer> work =
      workMemory(input.choice(0, 7) == 7 ? input.choice(0, static_cast<int32_t>(size)) : size);
  if (!work) {
    return;
  }

  test::DrawnFace drawn = {{width / 2.0f, height / 2.0f}, float(48 - input.choice(0, 40))};
  const test::Image previous = withFace(background, drawn);
  // Either the box that belongs to the drawn face, or one that need not match the image at all.
  const FaceRecord face = input.choice(0, 1) == 0 ? drawn.record(previous) : input.face();
  std::array<FacePartPoint, 4> points = drawn.mainPoints();
  for (FacePartPoint& point : points) {
    point.x += input.real(0, 1);
    point.y += input.real(0, 1);
  }
  // The result of the fit is ignored, so the state starts at zero to give the tracking a defined
  // start even where the fit is refused.
  FaceShapeState state = {};
  faceShapeFit(previous.data(), width, height, previous.stride, model, &state, input.real(40, 100),
               &face, points.data(), 4, work->data(), work->size());

  damageState(input, state);
  // Moved only now, after the previous frame and the fit have used the old position.
  drawn.centre.x += float(input.choice(0, 8));
  trackTwice(withFace(background, drawn), previous, model, state, *work);
}

const bool registered = addFormat({.makeModels = makeModels, .run = run});

}  // namespace
}  // namespace qev::face::fuzz

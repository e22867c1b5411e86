// Places up to 46 landmark points on a face, and follows them through a video.
//
//   std::vector<uint8_t> work(faceShapeWorkSize(width, height, stride, model, width, height, 1));
//   FaceShapeState state;
//   int32_t status = faceShapeFit(first, width, height, stride, model, &state, 60, &face,
//                                 points, 4, work.data(), work.size());
//   while (status == 0) {
//     status = faceShapeTrack(current, previous, width, height, stride, model, 60, &state,
//                             work.data(), work.size());
//   }
//
// After FACE_ERROR_SHAPE_LOST, detect the face and fit again. The model is of kind "SHPM" and
// format "v104". Several faces may be followed at once, each with its own state and work memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/face/types.h"
#include "qev/platform/export.h"

namespace qev::face {

inline constexpr int32_t kMaxShapePoints = 46;
inline constexpr int32_t kShapeAnchorCount = 4;

// The tracker's memory between frames. The game only keeps it.
struct ShapeTrackContext {
  uint8_t fitted;  // 1 after a successful faceShapeFit, 0 after a failed one
  uint8_t unused0[3];
  float referenceAngles[3];  // the pose when the image was last searched
  float referenceHeight;
  float referenceWidth;
  uint8_t unused1[23];
  uint8_t poseChanged;
  uint8_t unused2[128];
  float profiles[980];  // how this face looks around each point, learnt by faceShapeFit
};
static_assert(sizeof(ShapeTrackContext) == 4096);
static_assert(offsetof(ShapeTrackContext, referenceHeight) == 16 &&
              offsetof(ShapeTrackContext, poseChanged) == 47 &&
              offsetof(ShapeTrackContext, profiles) == 176);

// All that is known of one face. Positions and sizes are fractions of the image's width and height.
struct FaceShapeState {
  int32_t reserved;
  int32_t count;  // of the points, which are in the model's order
  float x[kMaxShapePoints];
  float y[kMaxShapePoints];
  int32_t lost[kMaxShapePoints];     // 1 for a point that is out of view or matches badly
  float anchorX[kShapeAnchorCount];  // the right eye, the left eye, the nose tip, the upper lip
  float anchorY[kShapeAnchorCount];
  float centerX;  // the square that frames the face
  float centerY;
  float faceWidth;
  float faceHeight;
  float angles[3];  // roll, pitch and yaw, as in a FaceRecord
  float quality;    // 0 to 100, from the last call that searched the image
  ShapeTrackContext context;
};
static_assert(sizeof(FaceShapeState) == 4720);
static_assert(offsetof(FaceShapeState, lost) == 376 && offsetof(FaceShapeState, centerX) == 592 &&
              offsetof(FaceShapeState, context) == 624);

// The work memory for shapes of up to `regionWidth` x `regionHeight` pixels, which is at most the
// image's size. It serves faceShapeFit and, unless `tracking` is 0, faceShapeTrack.
QEV_EXPORT uint32_t faceShapeWorkSize(int32_t width, int32_t height, int32_t stride,
                                      const void* model, int32_t regionWidth, int32_t regionHeight,
                                      uint8_t tracking);

// Starts `state`, which needs no initialisation, from a face and its four main points. Only the
// face's box is read, and neither it nor the points have a range. `minQuality` is 40 to 100.
//
// Checks, in this order:
//   FACE_ERROR_INVALID_ARGUMENT  the image, or a null face or points
//   FACE_ERROR_INVALID_POINTS    `pointCount` is not 4
//   FACE_ERROR_INVALID_ARGUMENT  a null state, or `minQuality`
//   FACE_ERROR_WORK_MEMORY       no work memory
//   FACE_ERROR_INVALID_MODEL     the model
//   FACE_ERROR_WORK_MEMORY       too little even to begin; after this check `fitted` is cleared
//   FACE_ERROR_INVALID_ARGUMENT  a type is missing
//
// The fit itself may end with:
//   FACE_ERROR_WORK_MEMORY       the shape is larger than the work memory allows
//   FACE_ERROR_INVALID_ARGUMENT  the shape lies beyond the right or the bottom edge
//   FACE_ERROR_SHAPE_LOST        the shape is not 12.8 to 12,800 pixels wide, it cannot be fitted,
//                                over 80 % of its points are lost, or `quality` < `minQuality`
// A lost shape is written, but is unreliable. No other error changes more than `fitted`.
QEV_EXPORT int32_t faceShapeFit(const uint8_t* pixels, int32_t width, int32_t height,
                                int32_t stride, const void* model, FaceShapeState* state,
                                float minQuality, const FaceRecord* face,
                                const FacePartPoint* points, int32_t pointCount, void* work,
                                int32_t workSize);

// Moves a fitted `state` from `previous`, the frame of its last call, into `current`. The points
// follow the optical flow and are then held to the model's shapes. Only after a fast move, or once
// the pose has changed, is the image searched as well, so a loss may show some frames late.
//
// Checks, in this order, and may then end as a fit does:
//   FACE_ERROR_INVALID_ARGUMENT  either image, a null state, or `minQuality`
//   FACE_ERROR_WORK_MEMORY       no work memory
//   FACE_ERROR_INVALID_MODEL     the model
//   FACE_ERROR_WORK_MEMORY       too little for the flow
//   FACE_ERROR_INVALID_ARGUMENT  in images of 43,200 pixels or more, a face square that is empty or
//                                lies beyond the right or the bottom edge
// Only success and FACE_ERROR_SHAPE_LOST change the state.
QEV_EXPORT int32_t faceShapeTrack(const uint8_t* current, const uint8_t* previous, int32_t width,
                                  int32_t height, int32_t stride, const void* model,
                                  float minQuality, FaceShapeState* state, void* work,
                                  int32_t workSize);

}  // namespace qev::face

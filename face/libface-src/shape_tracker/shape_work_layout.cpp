#include "shape_tracker/shape_work_layout.h"

#include "frame/numeric.h"

namespace qev::face {

ShapeWorkLayout::ShapeWorkLayout(const ShapeModelSet& model)
    : shapeBytes_(landmarkShapeBytes(model.mean.pointCount)),
      residualBytes_(int64_t{sizeof(float)} * kShapeLevelCount * model.mean.pointCount),
      reservedBytes_(shapeBytes_ + residualBytes_) {
  for (int32_t level = 0; level < kShapeLevelCount; ++level) {
    reservedBytes_ += model.level(level).getWorkSize();
  }
}

// The records always fit: room is reserved for those of every level, and one is fitted at a time.
ShapeWorkLayout::RefitBlocks ShapeWorkLayout::refitBlocks(std::span<uint8_t> work,
                                                          int64_t regionPixels) const {
  const int64_t images = shapeBytes_ + residualBytes_;
  const int64_t scratch = images + kLevelImageBytes;
  const int64_t records = roundUp(scratch + regionPixels / 3, kRecordAlignment);
  return {work.data() + images, work.subspan(scratch), work.data() + records};
}

}  // namespace qev::face

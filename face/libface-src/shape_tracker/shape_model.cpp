/*
 * Walks a model in its stored order, links its parts and checks them, so that the fitting code can
 * index the tables without tests of its own. The level table comes first, then each level with its
 * five matrices, then the arrays of the mean shape, and the cursor must take them in that order.
 * The checks of contents run last and only while the cursor is checking. getWorkSize follows the
 * links, so it needs a model that has been prepared.
 */
#include "shape_tracker/shape_model.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "frame/model_blob.h"
#include "qev/face/shape.h"
#include "shape_tracker/shape_work_layout.h"

namespace qev::face {
namespace {

using LandmarkIds = std::span<const Unaligned<uint32_t>>;

// Where a level and its matrices lie, for the check, which cannot follow links.
struct LevelTables {
  const ShapeModel* record;
  const ShapeMatrix* mean;
  const ShapeMatrix* modes;
  const ShapeMatrix* modeVariances;
  const ShapeMatrix* profiles;
  const ShapeMatrix* crossProfiles;
};

const ShapeMatrix* walkMatrix(BlobCursor& cursor, Link<ShapeMatrix>& field) {
  ShapeMatrix* matrix = cursor.take<ShapeMatrix>();
  if (matrix == nullptr) {
    return nullptr;
  }
  // Tests both signs, because the product alone would hide two negative sizes: -2 by -3 gives 6.
  // The count of -1 stands for a bad size.
  const bool hasSize = matrix->rows >= 0 && matrix->cols >= 0;
  const StoredF32* values =
      cursor.take<StoredF32>(hasSize ? ShapeMatrix::paddedCount(matrix->size()) : -1);
  if (values == nullptr) {
    return nullptr;
  }
  cursor.link(field, matrix);
  cursor.link(matrix->data, values);
  return matrix;
}

std::optional<LevelTables> relocate(BlobCursor& cursor, Link<ShapeModel>& tableEntry) {
  ShapeModel* level = cursor.take<ShapeModel>();
  if (level == nullptr) {
    return std::nullopt;
  }
  cursor.link(tableEntry, level);
  // The braces evaluate their entries from left to right, which keeps the calls in the stored
  // order of the matrices. Function arguments in parentheses would not guarantee that.
  const LevelTables tables = {level,
                              walkMatrix(cursor, level->mean),
                              walkMatrix(cursor, level->modes),
                              walkMatrix(cursor, level->modeVariances),
                              walkMatrix(cursor, level->profiles),
                              walkMatrix(cursor, level->crossProfiles)};
  // Testing only the last matrix relies on the cursor giving null for every take after a failed
  // one.
  return tables.crossProfiles != nullptr ? std::optional(tables) : std::nullopt;
}

// Halving the columns lets a matrix have one unused column: 101 columns still mean 50 points. The
// least number of modes matters to ShapeParams::initializeFromYaw, which writes weights up to
// index 14 without a test, and clampWeights reads one variance for each mode.
bool hasSoundModes(const LevelTables& level, int32_t pointCount) {
  return level.mean->cols / 2 == pointCount && level.mean->rows > 0 &&
         level.modes->cols / 2 == pointCount && level.modes->rows >= kMinModeCount &&
         level.modeVariances->size() >= level.modes->rows;
}

bool hasSoundProfiles(const LevelTables& level, LandmarkIds ids) {
  const ShapeModel& record = *level.record;
  const int64_t valueCount = std::ssize(ids) * record.profileLength;
  // The tables by id have 67 entries, so a higher id must be accepted before they are read. Cross
  // profiles need to be complete only if some point uses them.
  const auto canSearch = [&](uint32_t id) {
    return id >= kLandmarkIdCount ||
           (record.searchLength[id] <= kMaxSearchLength &&
            (record.crossSearch[id] == 0 || level.crossProfiles->size() >= valueCount));
  };
  return record.profilePoints == std::ssize(ids) &&
         isWithin<int32_t>(record.profileLength, 0, kMaxProfileLength) &&
         level.profiles->size() >= valueCount && std::ranges::all_of(ids, canSearch);
}

// Neighbours must name existing points. Of the landmark ids, the nose base and the six lip points
// are looked up here; code that relies on another id needs it added.
bool hasSoundIndices(const MeanShape& mean, std::span<const Unaligned<Neighbours>> neighbours) {
  const auto isPoint = [&](int32_t index) { return isWithin(index, 0, mean.pointCount - 1); };
  const auto hasPoint = [&](uint32_t id) { return isPoint(mean.pointOfId[id]); };
  const auto arePoints = [&](Neighbours pair) {
    return isPoint(pair.previous) && isPoint(pair.next);
  };
  return std::ranges::all_of(neighbours, arePoints) && hasPoint(kNoseBaseId) &&
         std::ranges::all_of(kUpperLipIds, hasPoint) && std::ranges::all_of(kLowerLipIds, hasPoint);
}

bool walkMeanShape(BlobCursor& cursor, MeanShape& mean, std::span<const LevelTables> levels) {
  const int32_t count = mean.pointCount;
  const auto* points = cursor.take<Unaligned<Point>>(count);
  const auto* neighbours = cursor.take<Unaligned<Neighbours>>(count);
  const auto* ids = cursor.take<Unaligned<uint32_t>>(count);
  // The upper limit protects arrays of fixed size, such as the flows in flowShape, which are
  // indexed by point.
  if (ids == nullptr || !isWithin(count, 1, kMaxShapePoints)) {
    return false;
  }
  cursor.link(mean.points, points);
  cursor.link(mean.neighbours, neighbours);
  cursor.link(mean.landmarkIds, ids);
  const auto isSound = [&](const LevelTables& level) {
    return hasSoundModes(level, count) && hasSoundProfiles(level, LandmarkIds(ids, count));
  };
  return !cursor.checking() || (hasSoundIndices(mean, std::span(neighbours, count)) &&
                                std::ranges::all_of(levels, isSound));
}

bool walkShapeModel(BlobCursor& cursor) {
  ShapeModelSet* set = cursor.take<ShapeModelSet>();
  Link<ShapeModel>* table = cursor.take<Link<ShapeModel>>(kShapeLevelCount);
  if (table == nullptr || set->levelCount != kShapeLevelCount) {
    return false;
  }
  cursor.link(set->levels, table);
  // Collected first and checked later, because the profile checks need the landmark ids, which are
  // stored behind the levels.
  std::array<LevelTables, kShapeLevelCount> levels = {};
  for (int32_t index = 0; index < kShapeLevelCount; ++index) {
    const std::optional<LevelTables> level = relocate(cursor, table[index]);
    if (!level) {
      return false;
    }
    levels[index] = *level;
  }
  return walkMeanShape(cursor, set->mean, levels);
}

constexpr ModelFormat kFormats[] = {
    {.kind = "SHPM", .format = "v104", .walk = walkShapeModel, .anyFlagMeansPrepared = true}};

// The padding adds at least one value: 4 values are stored as 8, which makes 16 + 32 = 48 bytes.
constexpr int64_t vectorBytes(int64_t count) {
  return int64_t{sizeof(ShapeMatrix)} + int64_t{sizeof(float)} * ShapeMatrix::paddedCount(count);
}

}  // namespace

int64_t ShapeModel::getWorkSize() const {
  constexpr int64_t kSimilarityValues = 4;
  // Rounds an odd column count down to whole points, so 101 columns count as 100 values.
  const int32_t meanValues = mean->cols / 2 * 2;
  const int64_t fit = vectorBytes(kSimilarityValues + modeCount()) + 3 * vectorBytes(meanValues);
  const int64_t search = 2 * vectorBytes(profileLength) + vectorBytes(kMaxSearchLength);
  const int64_t alignment = 2 * vectorBytes(modes->cols) + vectorBytes(modeCount()) +
                            vectorBytes(kSimilarityValues) +
                            2 * landmarkShapeBytes(modes->cols / 2);
  return fit + search + alignment;
}

int32_t prepareShapeModel(const void* blob, const ShapeModelSet** out) {
  return prepareModel(blob, kFormats, out);
}

}  // namespace qev::face

#include "normalizer/frontal_model.h"

#include <algorithm>
#include <array>

#include "normalizer/face_frame.h"

namespace qev::face {
namespace {

// In units of the reference frame.
constexpr double kHeadHeightToWidth = 7.0 / 6;
constexpr double kHeadCentre = 85;  // from the top; off the grid's axis, so that no two cells tie
constexpr double kNoseHalfWidth = 18;
constexpr double kNoseUnderside = 10;

// What a map must come out as. Depths are in grid units.
struct Relief {
  int32_t side;
  int32_t faceCells;
  int32_t noseTipRow;  // the tip is the two middle cells of this row
  double noseTipDepth;
  double rimDepth;
  double noFaceDepth;
};

// For 0 to 1. The standard one cannot run at compile time.
constexpr double squareRoot(double value) {
  double root = value > 0 ? 1 : 0;
  for (double before = 2; root > 0 && before - root > 1e-9;) {
    before = root;
    root = (root + value / root) / 2;
  }
  return root;
}

// The half of a face on one side of its centre line. Columns count outward from there.
template <Relief relief>
class HalfFace {
 public:
  static constexpr int32_t kColumns = relief.side / 2;

  // The face is the cells nearest to the head's centre; the last of them lies on the rim.
  constexpr HalfFace() {
    std::array<double, kColumns* relief.side> spreads = {};
    for (int32_t cell = 0; cell < std::ssize(spreads); ++cell) {
      spreads[cell] = spreadOfCell(cell / kColumns, cell % kColumns);
    }
    const auto last = spreads.begin() + (relief.faceCells / 2 - 1);
    std::nth_element(spreads.begin(), last, spreads.end());
    rimSpread_ = *last;

    // The head turns about its eyes, so they are at depth 0.
    const double atEyes = recession(spreadAt(reference::kEyeDistance / 2, reference::kAboveEyes));
    frontDepth_ = -relief.rimDepth * atEyes / (1 - atEyes);
  }

  constexpr double depth(int32_t row, int32_t column) const {
    const double spread = spreadOfCell(row, column);
    if (spread > rimSpread_) {
      return relief.noFaceDepth;
    }
    const double skull = mix(frontDepth_, relief.rimDepth, recession(spread));
    return mix(skull, relief.noseTipDepth, ridge(row, column));
  }

 private:
  static constexpr double kCellSize = double{reference::kSide} / relief.side;

  static constexpr double mix(double from, double to, double share) {
    return (1 - share) * from + share * to;
  }

  // The squared elliptical radius.
  static constexpr double spreadAt(double outward, double down) {
    const double belowCentre = (down - kHeadCentre) / kHeadHeightToWidth;
    return outward * outward + belowCentre * belowCentre;
  }

  static constexpr double spreadOfCell(int32_t row, int32_t column) {
    return spreadAt((column + 0.5) * kCellSize, (row + 0.5) * kCellSize);
  }

  // 0 at the front of the ellipsoid, 1 at its rim.
  constexpr double recession(double spread) const {
    return 1 - squareRoot(1 - spread / rimSpread_);
  }

  // 1 at the tip of the nose, falling to 0 at the eye line, at its sides and just below.
  static constexpr double ridge(int32_t row, int32_t column) {
    constexpr double kBridgeLength = (relief.noseTipRow + 0.5) * kCellSize - reference::kAboveEyes;
    const double belowTip = (row - relief.noseTipRow) * kCellSize;
    const double along =
        belowTip > 0 ? 1 - belowTip / kNoseUnderside : 1 + belowTip / kBridgeLength;
    const double across = 1 - column * kCellSize / kNoseHalfWidth;
    return along > 0 && across > 0 ? along * across : 0;
  }

  double rimSpread_ = 0;
  double frontDepth_ = 0;
};

// A constant of its own, since compilers limit the steps that any one constant may take.
template <Relief relief>
constexpr HalfFace<relief> kHalfFace;

template <Relief relief, typename Encode>
constexpr auto makeDepthMap(Encode encode) {
  constexpr int32_t kColumns = HalfFace<relief>::kColumns;
  std::array<decltype(encode(0.0)), relief.side* relief.side> map = {};
  for (int32_t row = 0; row < relief.side; ++row) {
    const int32_t middle = row * relief.side + kColumns;
    for (int32_t column = 0; column < kColumns; ++column) {
      map[middle + column] = encode(kHalfFace<relief>.depth(row, column));
      map[middle - 1 - column] = map[middle + column];
    }
  }
  return map;
}

constexpr Relief kFineRelief = {.side = 80,
                                .faceCells = 4612,
                                .noseTipRow = 47,
                                .noseTipDepth = -16.22442,
                                .rimDepth = 14.9465,
                                .noFaceDepth = 100};
constexpr auto kPointDepth =
    makeDepthMap<kFineRelief>([](double depth) { return static_cast<float>(depth); });

template <typename Coordinate>
constexpr auto makeCellCentres(Coordinate coordinateOf) {
  std::array<float, kPointDepth.size()> centres = {};
  for (int32_t cell = 0; cell < std::ssize(centres); ++cell) {
    centres[cell] = static_cast<float>(coordinateOf(cell)) + 0.5f;
  }
  return centres;
}
constexpr auto kPointX = makeCellCentres([](int32_t cell) { return cell % kFineRelief.side; });
constexpr auto kPointY = makeCellCentres([](int32_t cell) { return cell / kFineRelief.side; });

constexpr float kDepthScale = 8;
constexpr float kDepthOffset = -8;
constexpr Relief kCoarseRelief = {
    .side = 64,
    .faceCells = 2994,
    .noseTipRow = 36,
    .noseTipDepth = -7.25,
    .rimDepth = 22.375,
    .noFaceDepth = kDepthOffset + FrontalModel::kNoFaceByte / kDepthScale};
constexpr auto kDepthMap = makeDepthMap<kCoarseRelief>(
    [](double depth) { return static_cast<uint8_t>((depth - kDepthOffset) * kDepthScale); });

}  // namespace

constinit const FrontalModel kFrontalModel = {.width0 = 160,
                                              .height0 = 160,
                                              .gridWidth = kFineRelief.side,
                                              .gridHeight = kFineRelief.side,
                                              .pointCount = kPointDepth.size(),
                                              .pointX = kPointX.data(),
                                              .pointY = kPointY.data(),
                                              .pointDepth = kPointDepth.data()};

constinit const FrontalModel kFrontalModel2 = {.width0 = 89,
                                               .height0 = 89,
                                               .gridWidth = kCoarseRelief.side,
                                               .gridHeight = kCoarseRelief.side,
                                               .pointCount = kDepthMap.size(),
                                               .depthMap = kDepthMap.data(),
                                               .depthScale = kDepthScale,
                                               .depthOffset = kDepthOffset};

}  // namespace qev::face

#include "classifiers/node_classifier.h"

#include <algorithm>
#include <span>

#include "classifiers/pixel_tests.h"
#include "frame/name_table.h"

namespace qev::face {
namespace {

enum class Mirroring {
  kPlain,    // elements hold one set of pairs
  kNormal,   // they hold a second set, for the mirrored window, and the node reads the first
  kFlipped,  // the node reads the second
};

enum class Summing { kFull, kCascade };

// An element is its pair sets, its test and, in a cascade, a rejection threshold at the next
// multiple of four bytes.
template <typename Test, Mirroring mirroring, Summing summing>
struct Evaluator {
  static constexpr bool kCascade = summing == Summing::kCascade;
  static constexpr bool kFlipped = mirroring == Mirroring::kFlipped;
  static constexpr size_t kPairSetSize = Test::kPairCount * sizeof(SamplePair);
  static constexpr size_t kPairsOffset = kFlipped ? kPairSetSize : 0;
  static constexpr size_t kTestOffset = (mirroring == Mirroring::kPlain ? 1 : 2) * kPairSetSize;
  static constexpr size_t kTestEnd = kTestOffset + sizeof(Test);
  static constexpr size_t kRejectionOffset = roundUp(kTestEnd, sizeof(StoredI32));
  static constexpr size_t kSize = kCascade ? kRejectionOffset + sizeof(StoredI32) : kTestEnd;

  static const SamplePair* pairsOf(const uint8_t* element) {
    return reinterpret_cast<const SamplePair*>(element + kPairsOffset);
  }

  static int32_t evaluate(const uint8_t* element, int32_t count, const uint8_t* window, int32_t sum,
                          int32_t bias) {
    for (; count > 0; --count, element += kSize) {
      const auto& test = *reinterpret_cast<const Test*>(element + kTestOffset);
      sum = wrappingAdd(sum, test.contribution(window, pairsOf(element)));
      if constexpr (kCascade) {
        if (sum < *reinterpret_cast<const StoredI32*>(element + kRejectionOffset)) {
          return kRejectScore;
        }
      }
    }
    return wrappingAdd(sum, bias);
  }

  static bool samplesWithin(const uint8_t* element, int32_t count, uint64_t windowBytes) {
    for (; count > 0; --count, element += kSize) {
      for (const SamplePair& pair : std::span(pairsOf(element), Test::kPairCount)) {
        if (!pair.liesWithin(windowBytes)) {
          return false;
        }
      }
    }
    return true;
  }

  static constexpr NodeType kType = {evaluate, samplesWithin, kSize, kCascade, kFlipped};
};

using NodeTypeTable = std::array<NodeType, kMaxNodeCode + 1>;

// The flipped code always follows its normal one.
template <typename Test, Summing summing>
constexpr void addCodes(NodeTypeTable& types, int32_t plainCode, int32_t normalCode) {
  types[plainCode] = Evaluator<Test, Mirroring::kPlain, summing>::kType;
  types[normalCode] = Evaluator<Test, Mirroring::kNormal, summing>::kType;
  types[normalCode + 1] = Evaluator<Test, Mirroring::kFlipped, summing>::kType;
}

constexpr NodeTypeTable makeNodeTypes() {
  NodeTypeTable types;
  addCodes<SingleTest, Summing::kFull>(types, 1, 3);
  addCodes<DoubleTest, Summing::kFull>(types, 2, 5);
  addCodes<SingleTest, Summing::kCascade>(types, 7, 9);
  addCodes<DoubleTest, Summing::kCascade>(types, 8, 11);
  addCodes<MaskTest, Summing::kFull>(types, 25, 26);
  addCodes<MaskTest, Summing::kCascade>(types, 28, 29);
  addCodes<GridTest, Summing::kFull>(types, 31, 32);
  addCodes<GridTest, Summing::kCascade>(types, 34, 35);
  return types;
}

// Model files fix the element sizes.
constexpr bool hasElementSizes(int32_t code, std::initializer_list<int32_t> sizes) {
  const NodeTypeTable types = makeNodeTypes();
  return std::all_of(sizes.begin(), sizes.end(),
                     [&](int32_t size) { return types[code++].elementSize == size; });
}
static_assert(hasElementSizes(1, {8, 12, 12, 12, 16, 16, 12, 16, 16, 16, 20, 20}));
static_assert(hasElementSizes(25, {22, 34, 34, 28, 40, 40, 34, 42, 42, 40, 48, 48}));

constexpr const char* kWeakClassifierNames[] = {"WC_UNDEF", "WC_PIXDIF_TREE", "WC_PIXDIF_BINTREE"};
constexpr NameTable kWeakClassifierTable = {kWeakClassifierNames};

}  // namespace

constinit const NodeTypeTable kNodeTypes = makeNodeTypes();

int32_t PixDifClassifier::acceptThreshold() const {
  if (!isCascade()) {
    return 0;
  }
  if (count <= 0) {
    return bias;
  }
  const uint8_t* lastRejection = element(count) - sizeof(StoredI32);
  return wrappingAdd(*reinterpret_cast<const StoredI32*>(lastRejection), bias);
}

WeakClassifierType convertWeakClassifierType(const char* name) {
  return static_cast<WeakClassifierType>(kWeakClassifierTable.valueOf(name));
}

const char* convertWeakClassifierType(WeakClassifierType type) {
  return kWeakClassifierTable.nameOf(static_cast<uint32_t>(type));
}

}  // namespace qev::face

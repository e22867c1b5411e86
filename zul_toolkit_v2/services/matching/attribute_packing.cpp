#include "services/matching/attribute_packing.h"

#include <array>
#include <functional>
#include <utility>

#include "core/result.h"
#include "core/text.h"

namespace qev::toolkit::zul {
namespace {

using Definition = MatchingAttributeDefinition;

constexpr int32_t kInternalFull =
    QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_SUM_OF_INTERNAL_ROOM_ATTRIBUTES_SIZES_IS_MORE_THAN_512;
constexpr int32_t kExternalFull =
    QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_SUM_OF_EXTERNAL_ROOM_ATTRIBUTES_SIZES_IS_MORE_THAN_512;

int32_t checkTypeAndSize(const Definition& definition) {
  switch (definition.type) {
    case AttributeType::kInteger:
      return require(definition.size == 0 || definition.size == Definition::kIntegerSize,
                     QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ATTRIBUTE_SIZE);
    case AttributeType::kBinary:
      return require(definition.size != 0,
                     QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_BIN_ATTRIBUTE_CANNOT_BE_SIZE_0);
    default:
      return QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ATTRIBUTE_TYPE;
  }
}

// The attributes that share one pair of blocks.
class BlockBudget {
 public:
  int32_t add(const Definition& definition, int32_t errorWhenFull) {
    RETURN_IF_FAILED(checkTypeAndSize(definition));
    sum_ += packedSizeOf(definition);
    RETURN_IF_FAILED(require(sum_ <= kCapacity, errorWhenFull));
    count_ = matchingInsertSizeDescending(sizes_.data(), count_, packedSizeOf(definition));
    return kOk;
  }

  bool fits() const {
    BlockPacker packer;  // which has placed the header, the list's first size
    for (uint64_t index = 1; index < count_; ++index) {
      packer.place(sizes_[index]);
    }
    return packer.everythingFitted();
  }

 private:
  static constexpr size_t kCapacity = 2 * sizeof(RoomBlock);

  std::array<uint32_t, 1 + kCapacity - kBlockHeaderSize> sizes_{};
  uint64_t count_ = 0;
  uint64_t sum_ = kBlockHeaderSize;
};

class ConfigurationBudget {
 public:
  int32_t add(const Definition& definition) {
    if (definition.scope == AttributeScope::kMember) {
      return addToMember(definition);
    }
    RETURN_IF_FAILED(require(definition.scope == AttributeScope::kRoom,
                             QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ATTRIBUTE_SCOPE));
    switch (definition.visibility) {
      case AttributeVisibility::kInternal:
        return internal_.add(definition, kInternalFull);
      case AttributeVisibility::kExternal:
        return external_.add(definition, kExternalFull);
      case AttributeVisibility::kSearch:
        return addToSearch(definition);
      default:
        return QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ROOM_ATTRIBUTE_VISIBILITY;
    }
  }

  int32_t checkFit() const {
    RETURN_IF_FAILED(
        require(internal_.fits(),
                QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INTERNAL_ATTRIBUTES_DONT_FIT_IN_256_ARRAYS));
    return require(external_.fits(),
                   QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_EXTERNAL_ATTRIBUTES_DONT_FIT_IN_256_ARRAYS);
  }

 private:
  int32_t addToMember(const Definition& definition) {
    RETURN_IF_FAILED(
        require(definition.visibility == AttributeVisibility::kUnspecified,
                QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_ROOM_VISIBILITY_SET_ON_MEMBER_ATTRIBUTE));
    RETURN_IF_FAILED(checkTypeAndSize(definition));
    memberBytes_ += packedSizeOf(definition);
    return require(
        memberBytes_ <= sizeof(MemberBlock),
        QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_SUM_OF_MEMBER_ATTRIBUTES_SIZES_IS_MORE_THAN_64);
  }

  int32_t addToSearch(const Definition& definition) {
    if (definition.type == AttributeType::kBinary) {
      RETURN_IF_FAILED(
          require(!std::exchange(hasSearchBinary_, true),
                  QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_MORE_THAN_1_BINARY_SEARCH_ATTRIBUTE_PROVIDED));
      RETURN_IF_FAILED(
          require(definition.size <= sizeof(SearchValues::binary),
                  QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_SEARCH_BINARY_ATTRIBUTE_SIZE_IS_MORE_THAN_64));
      return checkTypeAndSize(definition);
    }
    RETURN_IF_FAILED(checkTypeAndSize(definition));
    return require(
        ++searchIntegers_ <= matching::kNumSearchIntegers,
        QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_MORE_THAN_8_INTEGER_SEARCH_ATTRIBUTES_PROVIDED);
  }

  BlockBudget internal_;
  BlockBudget external_;
  uint64_t memberBytes_ = 0;
  size_t searchIntegers_ = 0;
  bool hasSearchBinary_ = false;
};

}  // namespace

int32_t checkDefinitions(std::span<const Definition> definitions) {
  ConfigurationBudget budget;
  for (size_t index = 0; index < definitions.size(); ++index) {
    const std::string_view name = textOf(definitions[index].name);
    const auto hasName = [&](const Definition& other) { return textOf(other.name) == name; };
    RETURN_IF_FAILED(require(!name.empty(), QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ATTRIBUTE_NAME));
    RETURN_IF_FAILED(require(std::ranges::none_of(definitions.first(index), hasName),
                             QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_NAMES_OF_ATTRIBUTES_MUST_BE_UNIQUE));
    RETURN_IF_FAILED(budget.add(definitions[index]));
  }
  return budget.checkFit();
}

uint64_t matchingInsertSizeDescending(uint32_t* sizes, uint64_t count, uint32_t size) {
  if (count == 0) {
    sizes[count++] = kBlockHeaderSize;
  }
  insertInPackingOrder(std::span(sizes + 1, count), size, std::identity());
  return count + 1;
}

}  // namespace qev::toolkit::zul

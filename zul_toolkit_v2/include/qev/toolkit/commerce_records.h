// How the store's catalogue describes what it offers. Every text is terminated, and a longer one
// from the server is cut to the bytes that fit. What the server leaves out stays at its default.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/toolkit/payload.h"

namespace qev::toolkit::zul {

struct CommerceSubCategory {
  char label[17] = {};
  char name[256] = {};
  char imageUrl[256] = {};
};

struct CommerceCategory : Record<CommerceCategory> {
  OwnedArray<CommerceSubCategory> subCategories;
  uint64_t numProducts = 0;  // among the links that the reply listed
  char name[256] = {};
  char longDescription[1024] = {};
  char imageUrl[256] = {};
  char label[17] = {};
};

struct CommerceContentDescriptor {
  char name[128] = {};
  char url[256] = {};
};

// One of the ways to buy a product. The display prices are ready to show.
struct CommerceSku {
  static constexpr int64_t kNoPrice = -99;

  enum class Type : int32_t { kNone = 0, kStandard = 1, kPreOrder = 2 };

  // The server's annotation word, when that is exactly one of its top two bits.
  enum class Annotation : int32_t { kNone = 0, kBit30 = 1, kBit31 = 2 };

  Type skuType = Type::kNone;
  Annotation annotation = Annotation::kNone;
  char label[5] = {};
  char name[256] = {};
  char displayPrice[16] = {};
  int64_t price = 0;
  char displayOriginalPrice[16] = {};
  int64_t originalPrice = kNoPrice;  // before a discount
  char displayVantorUpsellPrice[16] = {};
  int64_t vantorUpsellPrice = kNoPrice;  // what a premium member would pay
  bool isVantorPrice = false;
  char productId[37] = {};
  char skuId[42] = {};
  int32_t useCount = 0;
};

struct CommerceProduct : Record<CommerceProduct> {
  static constexpr size_t kMaxRatingDescriptors = 8;
  static constexpr size_t kMaxSkus = 8;

  char label[17] = {};
  char name[256] = {};
  char imageUrl[256] = {};
  uint64_t releaseDate = 0;  // an rtc::Tick; 0 when it is missing or malformed
  char providerName[256] = {};
  char ratingSystem[16] = {};
  char ratingImageUrl[256] = {};
  CommerceContentDescriptor ratingDescriptors[kMaxRatingDescriptors];  // unused ones are empty
  OwnedArray<CommerceContentDescriptor> contentDescriptors;  // from commerceGetProducts only
  CommerceSku skus[kMaxSkus];

  // Counts every standard and pre-order sku of the reply, so it CAN EXCEED kMaxSkus. Only the first
  // kMaxSkus are in `skus`: do not use it as that array's length.
  uint64_t numSkus = 0;

  int32_t starRatingTotal = 0;
  double starRatingScore = 0;
  char longDescription[4001] = {};
  bool requestedByLabel = false;  // or else found among a category's links
};

enum class CommerceContainerKind : uint32_t { kProduct = 0, kCategory = 1 };

// One entry of a category. When the server announces more entries than it lists, the remaining
// links are of kind kProduct, each with a product of its own whose texts are empty.
struct CommerceContainerLink {
  CommerceContainerKind kind = CommerceContainerKind::kProduct;
  OwnedRecord<CommerceProduct> product;              // only its label, name and image URL are set
  const CommerceSubCategory* subCategory = nullptr;  // one of the category's `subCategories`
};

struct CommerceContainerFields {
  CommerceContainerKind kind = CommerceContainerKind::kProduct;

  CommerceProduct product;  // for kProduct

  CommerceCategory category;  // this and the rest for kCategory
  OwnedArray<CommerceContainerLink> links;
  uint64_t totalResults = 0;  // the category's entries on all pages
};

// A product, or a category with one page of its entries. A copy's links point into the copy; when
// its sub-categories or a link's product cannot be allocated, it has no links.
struct CommerceContainer : CommerceContainerFields, Record<CommerceContainer> {
  CommerceContainer() = default;
  CommerceContainer(const CommerceContainer& other) : CommerceContainerFields(other) {
    relink(other);
  }
  CommerceContainer(CommerceContainer&&) noexcept = default;
  CommerceContainer& operator=(CommerceContainer&&) noexcept = default;

  CommerceContainer& operator=(const CommerceContainer& other) {
    if (this != &other) {
      CommerceContainerFields::operator=(other);
      relink(other);
    }
    return *this;
  }

 private:
  void relink(const CommerceContainer& source) {
    for (uint64_t index = 0; index < links.size(); ++index) {
      CommerceContainerLink& link = links[index];
      const bool lostProduct = source.links[index].product && !link.product;
      const bool lostSubCategory = link.subCategory != nullptr && category.subCategories.empty();
      if (lostProduct || lostSubCategory) {
        links.reset();
        return;
      }
      if (link.subCategory != nullptr) {
        const ptrdiff_t position = link.subCategory - source.category.subCategories.data();
        link.subCategory = &category.subCategories[position];
      }
    }
  }
};

}  // namespace qev::toolkit::zul

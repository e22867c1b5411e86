#include "services/commerce/catalogue_reader.h"

#include <limits>

#include "services/commerce/reply_date.h"
#include "services/common/reply_reader.h"

namespace qev::toolkit::zul {
namespace {

constexpr int64_t kMainImageType = 1;

// The server writes the annotation word as a signed 32-bit number.
constexpr int64_t kAnnotationBit30 = 0x40000000;
constexpr int64_t kAnnotationBit31 = std::numeric_limits<int32_t>::min();

constexpr NamedValue<CommerceSku::Type> kSkuTypes[] = {
    {"standard", CommerceSku::Type::kStandard},
    {"pre-order", CommerceSku::Type::kPreOrder},
};

bool isProduct(const Json::Value& object) {
  return stringOf(object["container_type"]) == "product";
}

bool isCategory(const Json::Value& object) {
  return stringOf(object["container_type"]) == "category";
}

// What products, categories and the links to them all have.
template <class Entry>
void readSummary(Entry& entry, const Json::Value& object) {
  readText(entry.label, object["label"]);
  readText(entry.name, object["name"]);
  for (const Json::Value& image : object["images"].getArray()) {
    if (image["type"].getInteger() == kMainImageType) {
      readText(entry.imageUrl, image["url"]);
      return;
    }
  }
}

// --- Products ---

void readDescriptor(CommerceContentDescriptor& descriptor, const Json::Value& object) {
  readText(descriptor.name, object["name"]);
  readText(descriptor.url, object["url"]);
}

void readContentRating(CommerceProduct& product, const Json::Value& rating) {
  readText(product.ratingSystem, rating["rating_system"]);
  readText(product.ratingImageUrl, rating["url"]);
  ElementCursor descriptors(rating["descriptors"]);
  for (CommerceContentDescriptor& descriptor : product.ratingDescriptors) {
    if (descriptors.hasNext()) {
      readDescriptor(descriptor, descriptors.next());
    }
  }
}

// A whole number of stars may come without a decimal point.
double scoreOf(const Json::Value& score) {
  switch (score.getType()) {
    case Json::ValueType::kInteger:
      return static_cast<double>(score.getInteger());
    case Json::ValueType::kUInteger:
      return static_cast<double>(score.getUInteger());
    default:
      return score.getReal();
  }
}

CommerceSku::Annotation annotationOf(const Json::Value& word) {
  switch (word.getInteger()) {
    case kAnnotationBit30:
      return CommerceSku::Annotation::kBit30;
    case kAnnotationBit31:
      return CommerceSku::Annotation::kBit31;
    default:
      return CommerceSku::Annotation::kNone;
  }
}

int64_t optionalPriceOf(const Json::Value& price) {
  return isPresent(price) ? price.getInteger() : CommerceSku::kNoPrice;
}

void readSku(CommerceSku& sku, CommerceSku::Type type, const Json::Value& object) {
  sku.skuType = type;
  sku.annotation = annotationOf(object["annotation"]);
  readText(sku.label, object["label"]);
  readText(sku.name, object["name"]);
  readText(sku.displayPrice, object["display_price"]);
  sku.price = object["price"].getInteger();
  readText(sku.displayOriginalPrice, object["display_original_price"]);
  sku.originalPrice = optionalPriceOf(object["original_price"]);
  readText(sku.displayVantorUpsellPrice, object["display_vantor_upsell_price"]);
  sku.vantorUpsellPrice = optionalPriceOf(object["vantor_upsell_price"]);
  sku.isVantorPrice = object["is_vantor_price"].getBoolean();
  readText(sku.productId, object["product_id"]);
  readText(sku.skuId, object["id"]);
  sku.useCount = static_cast<int32_t>(object["use_count"].getInteger());
}

void readSkus(CommerceProduct& product, const Json::Value& skus) {
  for (const Json::Value& object : skus.getArray()) {
    const CommerceSku::Type type = valueNamed(stringOf(object["type"]), kSkuTypes);
    if (type == CommerceSku::Type::kNone) {
      continue;
    }
    if (product.numSkus < CommerceProduct::kMaxSkus) {
      readSku(product.skus[product.numSkus], type, object);
    }
    ++product.numSkus;
  }
}

// All but the content descriptors.
void readProduct(CommerceProduct& product, const Json::Value& object, bool requestedByLabel) {
  readSummary(product, object);
  readText(product.longDescription, object["long_desc"]);
  readText(product.providerName, object["provider_name"]);
  readContentRating(product, object["content_rating"]);
  const Json::Value& stars = object["star_rating"];
  product.starRatingScore = scoreOf(stars["score"]);
  product.starRatingTotal = static_cast<int32_t>(stars["total"].getInteger());
  product.releaseDate = dateOf(object["release_date"]);
  readSkus(product, object["skus"]);
  product.requestedByLabel = requestedByLabel;
}

// `visit` returns a result or nothing; a failure ends the walk.
template <class Visit>
int32_t forEachProductIn(const Json::Value& array, Visit& visit) {
  for (const Json::Value& object : array.getArray()) {
    if (isProduct(object)) {
      RETURN_IF_FAILED(resultOf(visit, object));
    }
  }
  return kOk;
}

template <class Visit>
int32_t forEachProduct(const Json::Value& containers, bool requestedByLabel, Visit visit) {
  if (requestedByLabel) {
    return forEachProductIn(containers, visit);
  }
  for (const Json::Value& container : containers.getArray()) {
    RETURN_IF_FAILED(forEachProductIn(container["links"], visit));
  }
  return kOk;
}

// --- Categories ---

uint64_t announcedLinksOf(const Json::Value& category) { return category["size"].getUInteger(); }

// Visits as many links as the category announces, or as it has if those are fewer. A link beyond
// the end would read as null, which is neither a product nor a category, so the visitors that count
// lose nothing, and an announced size far beyond the list costs no walk.
template <class Visit>
int32_t forEachLink(const Json::Value& category, Visit visit) {
  ElementCursor links(category["links"]);
  for (uint64_t left = announcedLinksOf(category); left != 0 && links.hasNext(); --left) {
    RETURN_IF_FAILED(resultOf(visit, links.next()));
  }
  return kOk;
}

// The category's sub-categories have been read, from the same links in the same order. Each link
// that the category announces gets an entry; one beyond the end of "links" reads as null, so it
// is a product with nothing in it.
int32_t readLinks(CommerceContainer& container, const Json::Value& object) {
  const CommerceSubCategory* nextSubCategory = container.category.subCategories.begin();
  const auto readLink = [&](CommerceContainerLink& link, const Json::Value& linked) {
    if (isCategory(linked)) {
      link.kind = CommerceContainerKind::kCategory;
      link.subCategory = nextSubCategory++;
      return kOk;
    }
    RETURN_IF_FAILED(link.product.allocate());
    readSummary(*link.product, linked);
    return kOk;
  };
  return readList(container.links, announcedLinksOf(object), object["links"], readLink);
}

}  // namespace

int32_t readCategory(CommerceCategory& category, const Json::Value& object) {
  readSummary(category, object);
  readText(category.longDescription, object["long_desc"]);

  uint64_t numSubCategories = 0;
  forEachLink(object, [&](const Json::Value& linked) {
    category.numProducts += isProduct(linked) ? 1 : 0;
    numSubCategories += isCategory(linked) ? 1 : 0;
  });
  RETURN_IF_FAILED(category.subCategories.allocate(numSubCategories));

  CommerceSubCategory* next = category.subCategories.begin();
  return forEachLink(object, [&](const Json::Value& linked) {
    if (isCategory(linked)) {
      readSummary(*next++, linked);
    }
  });
}

int32_t readContainer(CommerceContainer& container, const Json::Value& object) {
  if (isProduct(object)) {
    container.kind = CommerceContainerKind::kProduct;
    readProduct(container.product, object, /*requestedByLabel=*/true);
    return kOk;
  }
  container.kind = CommerceContainerKind::kCategory;
  container.totalResults = object["total_results"].getUInteger();
  RETURN_IF_FAILED(readCategory(container.category, object));
  return readLinks(container, object);
}

int32_t readProducts(OwnedArray<CommerceProduct>& products, const Json::Value& containers,
                     bool requestedByLabel) {
  uint64_t count = 0;
  forEachProduct(containers, requestedByLabel, [&](const Json::Value&) { ++count; });
  RETURN_IF_FAILED(products.allocate(count));

  CommerceProduct* next = products.begin();
  return forEachProduct(containers, requestedByLabel, [&](const Json::Value& object) {
    CommerceProduct& product = *next++;
    readProduct(product, object, requestedByLabel);
    return readList(product.contentDescriptors, object["content_descriptors"], readDescriptor);
  });
}

}  // namespace qev::toolkit::zul

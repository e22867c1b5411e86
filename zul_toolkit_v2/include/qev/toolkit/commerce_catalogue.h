// Browsing the store, which is a tree of containers: categories that link to products and to
// further categories. A request without labels reads the top of the tree.
//
//   CommerceGetProductsRequest request;
//   std::strcpy(request.categoryLabels[0].text, "ADDONS");
//   request.numCategoryLabels = 1;
//   commerceGetProducts(request, &response);
//
// A product takes over 11 KiB of the game's allocator. When that fails, the return code is
// FAILED_TO_ALLOCATE and the payload is empty, except that categories stay as far as they got.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/commerce_labels.h"
#include "qev/toolkit/commerce_records.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

inline constexpr size_t kMaxCategoryLabels = 8;
inline constexpr size_t kMaxProductLabels = 32;

// Any other order acts as kNone, and any other direction as kDescending.
enum class CommerceSortOrder : int32_t { kNone = 0, kName = 1, kPrice = 2, kReleaseDate = 3 };
enum class CommerceSortDirection : int32_t { kAscending = 0, kDescending = 1 };

// Which page of a category's entries is wanted, and in what form.
struct CommercePageQuery {
  int32_t start = 0;
  int32_t size = 32;  // not 0
  CommerceSortOrder sortOrder = CommerceSortOrder::kNone;
  CommerceSortDirection sortDirection = CommerceSortDirection::kAscending;
  bool keepHtmlTags = false;
  bool useCurrencySymbol = false;
};

struct CommerceGetCategoriesRequest : Request<RequestType::kCommerceGetCategories> {
  CommerceCategoryLabel categoryLabels[kMaxCategoryLabels];
  uint64_t numCategoryLabels = 0;  // at most kMaxCategoryLabels; unless 0, the first is not empty
};

struct CommerceCategories : Payload<CommerceCategories> {
  OwnedArray<CommerceCategory> categories;
};

// One category for each label. Its sub-categories and products are those among its first 128 links.
QEV_EXPORT int32_t commerceGetCategories(const CommerceGetCategoriesRequest& request,
                                         Response<CommerceCategories>* response);

struct CommerceGetProductsRequest : Request<RequestType::kCommerceGetProducts>, CommercePageQuery {
  CommerceProductLabel productLabels[kMaxProductLabels];
  uint64_t numProductLabels = 0;  // at most kMaxProductLabels
  CommerceCategoryLabel categoryLabels[kMaxCategoryLabels];
  uint64_t numCategoryLabels = 0;  // at most kMaxCategoryLabels; unless 0, the first is not empty
};

struct CommerceProducts : Payload<CommerceProducts> {
  OwnedArray<CommerceProduct> products;
};

// The products that the request names or, when it names none, those in its categories.
QEV_EXPORT int32_t commerceGetProducts(const CommerceGetProductsRequest& request,
                                       Response<CommerceProducts>* response);

// At most one of the two lists is given. Each pointer is null exactly when its count is 0.
struct CommerceGetContainersRequest : Request<RequestType::kCommerceGetContainers>,
                                      CommercePageQuery {
  const CommerceProductLabel* productLabels = nullptr;
  uint64_t numProductLabels = 0;
  const CommerceCategoryLabel* categoryLabels = nullptr;
  uint64_t numCategoryLabels = 0;
};

struct CommerceContainers : Payload<CommerceContainers> {
  OwnedArray<CommerceContainer> containers;
};

// One container for each label. Ends with INCORRECT_ARGUMENTS when the labels do not fit a URL path
// of 4,095 characters, as about 230 of full length do not.
QEV_EXPORT int32_t commerceGetContainers(const CommerceGetContainersRequest& request,
                                         Response<CommerceContainers>* response);

}  // namespace qev::toolkit::zul

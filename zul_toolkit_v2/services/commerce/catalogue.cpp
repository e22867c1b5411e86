// The three requests that read containers of the store's catalogue.
#include <span>
#include <string_view>

#include "services/commerce/catalogue_reader.h"
#include "services/commerce/commerce_service.h"
#include "services/common/web_call.h"

namespace qev::toolkit::zul {
namespace {

constexpr std::string_view kCommerceGroup = "sdk:commerce";

template <class Label>
void appendContainerPath(PathBuilder& path, std::span<const Label> labels, uint32_t serviceLabel) {
  constexpr size_t kMaxLabelLength = sizeof(Label::text) - 1;
  path.append("/v1/users/me/container/");
  path.appendList(
      labels,
      [&](const Label& label) {
        path.append("%s", textOf({label.text, kMaxLabelLength}));
      },
      ":");
  path.append("?serviceLabel=%u&flag=discounts", serviceLabel);
}

// Empty for none.
std::string_view sortKeyOf(CommerceSortOrder order) {
  switch (order) {
    case CommerceSortOrder::kName:
      return "name";
    case CommerceSortOrder::kPrice:
      return "price";
    case CommerceSortOrder::kReleaseDate:
      return "release_date";
    default:
      return {};
  }
}

void appendPageQuery(PathBuilder& path, const CommercePageQuery& page) {
  path.append("&start=%d&size=%d", page.start, page.size);
  if (const std::string_view sortKey = sortKeyOf(page.sortOrder); !sortKey.empty()) {
    path.append("&sort=%s", sortKey);
  }
  path.append("&direction=%s",
              page.sortDirection == CommerceSortDirection::kAscending ? "asc" : "desc");
  path.append("&useCurrencySymbol=%s&keepHtmlTag=%s", page.useCurrencySymbol, page.keepHtmlTags);
}

// Asks for a page of the request's products or else its categories. Leaves the payload reset when
// `read` fails half way.
template <class R, class T, class Read>
int32_t readPage(const R& request, T& payload, RequestMessage& message, Read read) {
  WebCall call(HttpMethod::kGet, kCommerceGroup);
  if (request.numProductLabels != 0) {
    appendContainerPath(call.path(), std::span(request.productLabels, request.numProductLabels),
                        request.serviceLabel);
  } else {
    appendContainerPath(call.path(), std::span(request.categoryLabels, request.numCategoryLabels),
                        request.serviceLabel);
  }
  appendPageQuery(call.path(), request);

  const int32_t result = call.sendAndRead(message, read);
  if (result < 0) {
    payload.reset();
  }
  return result;
}

}  // namespace

int32_t CommerceService::getCategories(const CommerceGetCategoriesRequest& request,
                                       CommerceCategories& payload, RequestMessage& message) {
  WebCall call(HttpMethod::kGet, kCommerceGroup);
  appendContainerPath(call.path(), std::span(request.categoryLabels, request.numCategoryLabels),
                      request.serviceLabel);
  call.path().append("&size=128");
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    return readList(payload.categories, reply, readCategory);
  });
}

int32_t CommerceService::getProducts(const CommerceGetProductsRequest& request,
                                     CommerceProducts& payload, RequestMessage& message) {
  return readPage(request, payload, message, [&](const Json::Value& reply) {
    return readProducts(payload.products, reply,
                        /*requestedByLabel=*/request.numProductLabels != 0);
  });
}

int32_t CommerceService::getContainers(const CommerceGetContainersRequest& request,
                                       CommerceContainers& payload, RequestMessage& message) {
  return readPage(request, payload, message, [&](const Json::Value& reply) {
    return readList(payload.containers, reply, readContainer);
  });
}

}  // namespace qev::toolkit::zul

#include <span>

#include "core/submit.h"
#include "core/text.h"
#include "qev/toolkit/commerce.h"

namespace qev::toolkit::zul {
namespace {

template <class Label>
bool isGiven(const Label& label) {
  return label.text[0] != '\0';
}

template <class R>
int32_t checkCategoryLabels(const R& r) {
  RETURN_IF_FAILED(require(r.numCategoryLabels <= kMaxCategoryLabels));
  return require(r.numCategoryLabels == 0 || isGiven(r.categoryLabels[0]));
}

int32_t checkGetProducts(const CommerceGetProductsRequest& r) {
  RETURN_IF_FAILED(checkCategoryLabels(r));
  return require(r.numProductLabels <= kMaxProductLabels && r.size != 0);
}

int32_t checkGetContainers(const CommerceGetContainersRequest& r) {
  const bool hasCategories = r.categoryLabels != nullptr;
  const bool hasProducts = r.productLabels != nullptr;
  RETURN_IF_FAILED(require(hasCategories == (r.numCategoryLabels != 0)));
  RETURN_IF_FAILED(require(hasProducts == (r.numProductLabels != 0)));
  return require(!(hasProducts && hasCategories) && r.size != 0);
}

void copyContainerLabels(CommerceGetContainersRequest& copy, RequestBuffers& buffers) {
  buffers.copy(copy.productLabels, copy.numProductLabels);
  buffers.copy(copy.categoryLabels, copy.numCategoryLabels);
}

template <class R>
int32_t checkGetEntitlements(const R& r) {
  return require(isGiven(r.entitlementLabel) || r.size != 0);
}

template <class R>
int32_t checkTargetList(const R& r) {
  RETURN_IF_FAILED(require(r.numTargets <= kMaxStoreDialogTargets));
  return require(r.numTargets == 0 || isGiven(r.targets[0].productLabel));
}

template <class R>
int32_t checkCheckout(const R& r) {
  RETURN_IF_FAILED(checkTargetList(r));
  for (const auto& target : std::span(r.targets, r.numTargets)) {
    RETURN_IF_FAILED(
        require(isGiven(target.skuLabel) || target.serviceLabel == kServiceLabelOfRequest));
  }
  return require(r.numTargets != 0);
}

template <class R>
void resolveServiceLabels(R& copy, RequestBuffers&) {
  for (auto& target : copy.targets) {
    if (target.serviceLabel == kServiceLabelOfRequest) {
      target.serviceLabel = static_cast<int32_t>(copy.serviceLabel);
    }
  }
}

template <class R>
int32_t submitCheckout(const R& request, Response<Empty>* response) {
  return submit(request, response,
                {.check = checkCheckout<R>, .copyBuffers = resolveServiceLabels<R>});
}

}  // namespace

int32_t commerceGetCategories(const CommerceGetCategoriesRequest& request,
                              Response<CommerceCategories>* response) {
  return submit(request, response, {.check = checkCategoryLabels});
}

int32_t commerceGetProducts(const CommerceGetProductsRequest& request,
                            Response<CommerceProducts>* response) {
  return submit(request, response, checkGetProducts);
}

int32_t commerceGetContainers(const CommerceGetContainersRequest& request,
                              Response<CommerceContainers>* response) {
  return submit(request, response,
                {.check = checkGetContainers, .copyBuffers = copyContainerLabels});
}

int32_t commerceGetServiceEntitlements(const CommerceGetServiceEntitlementsRequest& request,
                                       Response<CommerceServiceEntitlements>* response) {
  return submit(request, response, {.check = checkGetEntitlements});
}

int32_t commerceGetServiceEntitlementsLongLabel(
    const CommerceGetServiceEntitlementsLongLabelRequest& request,
    Response<CommerceServiceEntitlementsLongLabel>* response) {
  return submit(request, response, {.check = checkGetEntitlements});
}

int32_t commerceConsumeServiceEntitlement(const CommerceConsumeServiceEntitlementRequest& request,
                                          Response<Empty>* response) {
  return submit(request, response, [](const CommerceConsumeServiceEntitlementRequest& r) {
    return require(isGiven(r.entitlementLabel) && r.useCount != 0);
  });
}

int32_t commerceDisplayCategoryBrowseDialog(
    const CommerceDisplayCategoryBrowseDialogRequest& request, Response<Empty>* response) {
  return submit(request, response, [](const CommerceDisplayCategoryBrowseDialogRequest& r) {
    return require(isTerminated(r.categoryLabel.text));
  });
}

int32_t commerceDisplayProductBrowseDialog(const CommerceDisplayProductBrowseDialogRequest& request,
                                           Response<Empty>* response) {
  return submit(request, response, [](const CommerceDisplayProductBrowseDialogRequest& r) {
    return require(holdsText(r.productLabel.text));
  });
}

int32_t commerceDisplayVoucherCodeInputDialog(
    const CommerceDisplayVoucherCodeInputDialogRequest& request, Response<Empty>* response) {
  return submit(request, response, [](const CommerceDisplayVoucherCodeInputDialogRequest& r) {
    return require(isTerminated(r.target));
  });
}

int32_t commerceDisplayCheckoutDialog(const CommerceDisplayCheckoutDialogRequest& request,
                                      Response<Empty>* response) {
  return submitCheckout(request, response);
}

int32_t commerceDisplayCheckoutDialogLongSku(
    const CommerceDisplayCheckoutDialogLongSkuRequest& request, Response<Empty>* response) {
  return submitCheckout(request, response);
}

int32_t commerceDisplayJoinVantorDialog(const CommerceDisplayJoinVantorDialogRequest& request,
                                        Response<Empty>* response) {
  return submit(request, response, [](const CommerceDisplayJoinVantorDialogRequest& r) {
    return require(r.features != 0);
  });
}

int32_t commerceDisplayDownloadListDialog(const CommerceDisplayDownloadListDialogRequest& request,
                                          Response<Empty>* response) {
  return submit(request, response, {.check = checkTargetList});
}

int32_t commerceSetLumStoreIconDisplayState(
    const CommerceSetLumStoreIconDisplayStateRequest& request, Response<Empty>* response) {
  return submit(request, response, {.priority = Priority::kUrgent});
}

}  // namespace qev::toolkit::zul

// The store's own dialogs, and its icon. dialog_results.h says how a dialog request ends.
//
//   CommerceDisplayCheckoutDialogRequest request;
//   std::strcpy(request.targets[0].productLabel.text, product.label);
//   request.numTargets = 1;
//   commerceDisplayCheckoutDialog(request, &response);
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/commerce_labels.h"
#include "qev/toolkit/dialog_results.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

inline constexpr size_t kMaxStoreDialogTargets = 10;

struct CommerceDisplayCategoryBrowseDialogRequest
    : Request<RequestType::kCommerceDisplayCategoryBrowseDialog> {
  CommerceCategoryLabel categoryLabel;  // may be empty
};

QEV_EXPORT int32_t commerceDisplayCategoryBrowseDialog(
    const CommerceDisplayCategoryBrowseDialogRequest& request, Response<Empty>* response);

struct CommerceDisplayProductBrowseDialogRequest
    : Request<RequestType::kCommerceDisplayProductBrowseDialog> {
  CommerceProductLabel productLabel;  // not empty
};

QEV_EXPORT int32_t commerceDisplayProductBrowseDialog(
    const CommerceDisplayProductBrowseDialogRequest& request, Response<Empty>* response);

struct CommerceDisplayVoucherCodeInputDialogRequest
    : Request<RequestType::kCommerceDisplayVoucherCodeInputDialog> {
  char target[64] = {};  // terminated; may be empty
};

QEV_EXPORT int32_t commerceDisplayVoucherCodeInputDialog(
    const CommerceDisplayVoucherCodeInputDialogRequest& request, Response<Empty>* response);

inline constexpr int32_t kServiceLabelOfRequest = -1;

// Only a target with a sku may have a service label of its own. The dialog gets the id
// "<service label>:<product>-<sku>", cut to 29 characters or, with a long sku label, to 34. So
// labels of full length leave the service label 7 digits.
template <class SkuLabel>
struct CommerceCheckoutTargetOf {
  CommerceProductLabel productLabel;
  SkuLabel skuLabel;  // may be empty
  int32_t serviceLabel = kServiceLabelOfRequest;
};

using CommerceCheckoutTarget = CommerceCheckoutTargetOf<CommerceSkuLabel>;
using CommerceCheckoutTargetLongSku = CommerceCheckoutTargetOf<CommerceSkuLongLabel>;

struct CommerceDisplayCheckoutDialogRequest : Request<RequestType::kCommerceDisplayCheckoutDialog> {
  CommerceCheckoutTarget targets[kMaxStoreDialogTargets];  // the first has a product label
  uint64_t numTargets = 0;                                 // 1 to kMaxStoreDialogTargets
};

QEV_EXPORT int32_t commerceDisplayCheckoutDialog(
    const CommerceDisplayCheckoutDialogRequest& request, Response<Empty>* response);

// The same with longer sku labels.
struct CommerceDisplayCheckoutDialogLongSkuRequest
    : Request<RequestType::kCommerceDisplayCheckoutDialogLongSku> {
  CommerceCheckoutTargetLongSku targets[kMaxStoreDialogTargets];
  uint64_t numTargets = 0;
};

QEV_EXPORT int32_t commerceDisplayCheckoutDialogLongSku(
    const CommerceDisplayCheckoutDialogLongSkuRequest& request, Response<Empty>* response);

// Offers the premium membership.
struct CommerceDisplayJoinVantorDialogRequest
    : Request<RequestType::kCommerceDisplayJoinVantorDialog> {
  uint64_t features = 1;  // not 0; the dialog gets it as it is
};

QEV_EXPORT int32_t commerceDisplayJoinVantorDialog(
    const CommerceDisplayJoinVantorDialogRequest& request, Response<Empty>* response);

struct CommerceDownloadListTarget {
  CommerceProductLabel productLabel;
  CommerceSkuLabel skuLabel;  // may be empty
};

struct CommerceDisplayDownloadListDialogRequest
    : Request<RequestType::kCommerceDisplayDownloadListDialog> {
  CommerceDownloadListTarget targets[kMaxStoreDialogTargets];
  uint64_t numTargets = 0;  // at most kMaxStoreDialogTargets; unless 0, the first has a product
};

QEV_EXPORT int32_t commerceDisplayDownloadListDialog(
    const CommerceDisplayDownloadListDialogRequest& request, Response<Empty>* response);

struct CommerceSetLumStoreIconDisplayStateRequest
    : Request<RequestType::kCommerceSetLumStoreIconDisplayState> {
  uint32_t position = 0;  // the platform's number for a place on the screen
  bool show = false;
};

// Urgent, so it overtakes the requests that are waiting. It shows no dialog.
QEV_EXPORT int32_t commerceSetLumStoreIconDisplayState(
    const CommerceSetLumStoreIconDisplayStateRequest& request, Response<Empty>* response);

}  // namespace qev::toolkit::zul

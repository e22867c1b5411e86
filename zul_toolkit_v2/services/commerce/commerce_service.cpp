#include "services/commerce/commerce_service.h"

#include "services/common/web_call.h"

namespace qev::toolkit::zul {
namespace {

int32_t setStoreIconDisplayState(const CommerceSetLumStoreIconDisplayStateRequest& request, Empty&,
                                 RequestMessage&) {
  return request.show ? commerce_dialog::showStoreIcon(request.position)
                      : commerce_dialog::hideStoreIcon();
}

}  // namespace

int32_t CommerceService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, getCategories, getProducts, getContainers,
                  getServiceEntitlements, getServiceEntitlementsLongLabel,
                  consumeServiceEntitlement, displayCategoryBrowseDialog,
                  displayProductBrowseDialog, displayVoucherCodeInputDialog, displayCheckoutDialog,
                  displayCheckoutDialogLongSku, displayJoinVantorDialog, displayDownloadListDialog,
                  setStoreIconDisplayState);
}

int32_t CommerceService::abort(int64_t handle, RequestType type) {
  switch (type) {
    case RequestType::kCommerceGetCategories:
    case RequestType::kCommerceGetProducts:
    case RequestType::kCommerceGetContainers:
    case RequestType::kCommerceGetServiceEntitlements:
    case RequestType::kCommerceGetServiceEntitlementsLongLabel:
    case RequestType::kCommerceConsumeServiceEntitlement:
      abortWebCall(handle);
      break;
    case RequestType::kCommerceDisplayCategoryBrowseDialog:
    case RequestType::kCommerceDisplayProductBrowseDialog:
    case RequestType::kCommerceDisplayVoucherCodeInputDialog:
    case RequestType::kCommerceDisplayCheckoutDialog:
    case RequestType::kCommerceDisplayCheckoutDialogLongSku:
    case RequestType::kCommerceDisplayJoinVantorDialog:
    case RequestType::kCommerceDisplayDownloadListDialog:
      commerce_dialog::terminate();
      break;
    default:
      break;
  }
  return kOk;
}

}  // namespace qev::toolkit::zul

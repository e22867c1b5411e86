#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/json/json.h"
#include "qev/platform/commerce_dialog.h"
#include "qev/toolkit/commerce.h"

namespace qev::toolkit::zul {

class CommerceService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kCommerce;

  CommerceService() : ModuleService(commerce_dialog::kModuleId) {}

  int32_t processRequest(RequestMessage* message) override;
  static int32_t abort(int64_t handle, RequestType type);

 private:
  // In catalogue.cpp.
  static int32_t getCategories(const CommerceGetCategoriesRequest& request,
                               CommerceCategories& payload, RequestMessage& message);
  static int32_t getProducts(const CommerceGetProductsRequest& request, CommerceProducts& payload,
                             RequestMessage& message);
  static int32_t getContainers(const CommerceGetContainersRequest& request,
                               CommerceContainers& payload, RequestMessage& message);

  // In entitlements.cpp.
  static int32_t getServiceEntitlements(const CommerceGetServiceEntitlementsRequest& request,
                                        CommerceServiceEntitlements& payload,
                                        RequestMessage& message);
  static int32_t getServiceEntitlementsLongLabel(
      const CommerceGetServiceEntitlementsLongLabelRequest& request,
      CommerceServiceEntitlementsLongLabel& payload, RequestMessage& message);
  static int32_t consumeServiceEntitlement(const CommerceConsumeServiceEntitlementRequest& request,
                                           Empty& payload, RequestMessage& message);
  static int32_t parseServiceEntitlement(const Json::Value& element,
                                         CommerceServiceEntitlement& entitlement);
  static int32_t parseServiceEntitlementLongLabel(const Json::Value& element,
                                                  CommerceServiceEntitlementLongLabel& entitlement);

  // In dialogs.cpp. A dialog's response is reset only once the dialog library is initialised.
  static int32_t displayCategoryBrowseDialog(
      const CommerceDisplayCategoryBrowseDialogRequest& request, Response<Empty>& response,
      RequestMessage& message);
  static int32_t displayProductBrowseDialog(
      const CommerceDisplayProductBrowseDialogRequest& request, Response<Empty>& response,
      RequestMessage& message);
  static int32_t displayVoucherCodeInputDialog(
      const CommerceDisplayVoucherCodeInputDialogRequest& request, Response<Empty>& response,
      RequestMessage& message);
  static int32_t displayCheckoutDialog(const CommerceDisplayCheckoutDialogRequest& request,
                                       Response<Empty>& response, RequestMessage& message);
  static int32_t displayCheckoutDialogLongSku(
      const CommerceDisplayCheckoutDialogLongSkuRequest& request, Response<Empty>& response,
      RequestMessage& message);
  static int32_t displayJoinVantorDialog(const CommerceDisplayJoinVantorDialogRequest& request,
                                         Response<Empty>& response, RequestMessage& message);
  static int32_t displayDownloadListDialog(const CommerceDisplayDownloadListDialogRequest& request,
                                           Response<Empty>& response, RequestMessage& message);
};

}  // namespace qev::toolkit::zul

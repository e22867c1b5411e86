#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/platform/signin_dialog.h"
#include "qev/toolkit/zul_utils.h"

namespace qev::toolkit::zul {

class ZulUtilsService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kZulUtils;

  ZulUtilsService() : ModuleService(signin_dialog::kModuleId) {}

  int32_t processRequest(RequestMessage* message) override;
  int32_t terminate() override;
  static int32_t abort(int64_t handle, RequestType type);

  // For the entry function as well as the handler.
  static int32_t checkDevelopmentTitle(const ZulUtilsSetTitleIdForDevelopmentRequest& request);

 private:
  // In id_mapping.cpp.
  static int32_t getAccountIdByOnlineId(const ZulUtilsGetAccountIdByOnlineIdRequest& request,
                                        ZulUtilsIdMapping& payload, RequestMessage& message);
  static int32_t getOnlineIdByAccountId(const ZulUtilsGetOnlineIdByAccountIdRequest& request,
                                        ZulUtilsIdMapping& payload, RequestMessage& message);
};

}  // namespace qev::toolkit::zul

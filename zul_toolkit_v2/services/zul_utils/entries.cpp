#include <iterator>

#include "core/submit.h"
#include "qev/toolkit/zul_utils.h"
#include "services/zul_utils/zul_utils_service.h"

namespace qev::toolkit::zul {
namespace {

int32_t checkOnlineIdLookup(const ZulUtilsGetAccountIdByOnlineIdRequest& r) {
  RETURN_IF_FAILED(
      require(r.onlineId[0] != '\0', QEV_TOOLKIT_ZUL_V2_ERROR_EMPTY_STRING_NOT_ALLOWED));
  return require(r.asOf[0] == '\0' || r.asOf[std::size(r.asOf) - 1] == '\0',
                 QEV_TOOLKIT_ZUL_V2_ERROR_STRING_NOT_NULL_TERMINATED);
}

}  // namespace

int32_t zulUtilsDisplaySigninDialog(const ZulUtilsDisplaySigninDialogRequest& request,
                                    Response<Empty>* response) {
  return submit(request, response);
}

int32_t zulUtilsSetTitleIdForDevelopment(const ZulUtilsSetTitleIdForDevelopmentRequest& request,
                                         Response<Empty>* response) {
  return submit(request, response, ZulUtilsService::checkDevelopmentTitle);
}

int32_t zulUtilsCheckAvailability(const ZulUtilsCheckAvailabilityRequest& request,
                                  Response<Empty>* response) {
  return submit(request, response);
}

int32_t zulUtilsCheckLumVantorAccess(const ZulUtilsCheckLumVantorAccessRequest& request,
                                     Response<Empty>* response) {
  return submit(request, response);
}

int32_t zulUtilsGetAccountIdByOnlineId(const ZulUtilsGetAccountIdByOnlineIdRequest& request,
                                       Response<ZulUtilsIdMapping>* response) {
  return submit(request, response, checkOnlineIdLookup);
}

int32_t zulUtilsGetOnlineIdByAccountId(const ZulUtilsGetOnlineIdByAccountIdRequest& request,
                                       Response<ZulUtilsIdMapping>* response) {
  return submit(request, response, [](const ZulUtilsGetOnlineIdByAccountIdRequest& r) {
    return require(r.accountId != 0);
  });
}

}  // namespace qev::toolkit::zul

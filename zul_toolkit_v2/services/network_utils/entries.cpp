#include "core/submit.h"
#include "qev/toolkit/network_utils.h"

namespace qev::toolkit::zul {

int32_t networkUtilsGetBandwidthInfo(const NetworkUtilsGetBandwidthInfoRequest& request,
                                     Response<NetworkUtilsBandwidthInfo>* response) {
  return submit(request, response);
}

int32_t networkUtilsGetBasicNetworkInfo(const NetworkUtilsGetBasicNetworkInfoRequest& request,
                                        Response<NetworkUtilsBasicNetworkInfo>* response) {
  return submit(request, response);
}

int32_t networkUtilsGetDetailedNetworkInfo(const NetworkUtilsGetDetailedNetworkInfoRequest& request,
                                           Response<NetworkUtilsDetailedNetworkInfo>* response) {
  return submit(request, response);
}

}  // namespace qev::toolkit::zul

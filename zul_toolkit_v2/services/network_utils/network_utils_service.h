#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/toolkit/network_utils.h"

namespace qev::toolkit::zul {

class NetworkUtilsService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kNetworkUtils;

  NetworkUtilsService() : ModuleService(online_utility::kModuleId) {}

  int32_t processRequest(RequestMessage* message) override;
  static int32_t abort(int64_t handle, RequestType type);

 private:
  // Each takes the response as it is, so that what it does not read stays.
  static int32_t getBandwidthInfo(const NetworkUtilsGetBandwidthInfoRequest& request,
                                  Response<NetworkUtilsBandwidthInfo>& response,
                                  RequestMessage& message);
  static int32_t getBasicNetworkInfo(const NetworkUtilsGetBasicNetworkInfoRequest& request,
                                     Response<NetworkUtilsBasicNetworkInfo>& response,
                                     RequestMessage& message);
  static int32_t getDetailedNetworkInfo(const NetworkUtilsGetDetailedNetworkInfoRequest& request,
                                        Response<NetworkUtilsDetailedNetworkInfo>& response,
                                        RequestMessage& message);
};

}  // namespace qev::toolkit::zul

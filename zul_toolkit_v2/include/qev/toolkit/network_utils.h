// The console's network connection: its state, its settings and its bandwidth. Changes arrive as a
// NetStateChange (notifications.h).
//
// Unlike all others, these requests do not reset their response first. A field that a request does
// not read, or does not reach before it fails, keeps what it held.
//
// The two information requests end with the result of the connection-state query when that is not
// 0, even a positive one; any later query ends them only with an error.
//
// request.h says what all entry functions have in common.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/net_ctl.h"
#include "qev/platform/online_utility.h"
#include "qev/toolkit/notifications.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

struct NetworkUtilsGetBandwidthInfoRequest : Request<RequestType::kNetworkUtilsGetBandwidthInfo> {};

struct NetworkUtilsBandwidthInfo : Payload<NetworkUtilsBandwidthInfo> {
  online_utility::BandwidthTestResult result = {};
};

// Runs a test, during which no other request runs. An abort ends it with an error.
QEV_EXPORT int32_t networkUtilsGetBandwidthInfo(const NetworkUtilsGetBandwidthInfoRequest& request,
                                                Response<NetworkUtilsBandwidthInfo>* response);

struct NetworkUtilsGetBasicNetworkInfoRequest
    : Request<RequestType::kNetworkUtilsGetBasicNetworkInfo> {};

// Here and below, `itemN` is what the network control library reports as its item number N.
struct NetworkUtilsBasicNetworkInfo : Payload<NetworkUtilsBasicNetworkInfo> {
  uint8_t item14[16] = {};
  net_ctl::NatInfo natInfo = {};
  net_ctl::State connectionState = net_ctl::State::kDisconnected;
};

// Reads the state, the item and the NAT information, in that order.
QEV_EXPORT int32_t
networkUtilsGetBasicNetworkInfo(const NetworkUtilsGetBasicNetworkInfoRequest& request,
                                Response<NetworkUtilsBasicNetworkInfo>* response);

struct NetworkUtilsGetDetailedNetworkInfoRequest
    : Request<RequestType::kNetworkUtilsGetDetailedNetworkInfo> {};

struct NetworkUtilsDetailedNetworkInfo : Payload<NetworkUtilsDetailedNetworkInfo> {
  net_ctl::NatInfo natInfo = {};
  net_ctl::State connectionState = net_ctl::State::kDisconnected;
  uint32_t item1 = 0;  // items 5, 6, 7, 9 and 10 are read only when this is not 0
  uint8_t item2[6] = {};
  uint8_t item9 = 0;
  uint8_t item10 = 0;
  uint32_t item3 = 0;
  uint32_t item4 = 0;
  uint32_t item7 = 0;
  uint32_t item11 = 0;
  uint32_t item19 = 0;  // items 20 and 21 are read only when this is 1
  uint16_t item21 = 0;
  uint8_t item5[6] = {};
  uint8_t item6[33] = {};
  uint8_t item12[256] = {};
  uint8_t item13[128] = {};
  uint8_t item14[16] = {};
  uint8_t item15[16] = {};
  uint8_t item16[16] = {};
  uint8_t item17[16] = {};
  uint8_t item18[16] = {};
  uint8_t item20[256] = {};
};

// Reads the state, the NAT information and then the items by rising number.
QEV_EXPORT int32_t
networkUtilsGetDetailedNetworkInfo(const NetworkUtilsGetDetailedNetworkInfoRequest& request,
                                   Response<NetworkUtilsDetailedNetworkInfo>* response);

}  // namespace qev::toolkit::zul

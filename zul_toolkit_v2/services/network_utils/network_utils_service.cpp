#include "services/network_utils/network_utils_service.h"

#include <cstddef>
#include <cstring>

#include "core/thread.h"

namespace qev::toolkit::zul {
namespace {

using DetailedInfo = NetworkUtilsDetailedNetworkInfo;

constexpr uint32_t kBandwidthPollMicroseconds = 100;

// An item of the network control library, and the field that takes its first bytes.
struct ItemField {
  template <class Field>
  ItemField(uint32_t itemNumber, Field& field, bool (*condition)(const DetailedInfo&) = nullptr)
      : number(itemNumber), size(sizeof(Field)), bytes(&field), isWanted(condition) {
    static_assert(sizeof(Field) <= sizeof(net_ctl::Item));
  }

  uint32_t number;
  uint32_t size;
  void* bytes;
  bool (*isWanted)(const DetailedInfo&);  // given the items before it; null for always
};

bool whenItem1IsSet(const DetailedInfo& info) { return info.item1 != 0; }
bool whenItem19IsOne(const DetailedInfo& info) { return info.item19 == 1; }

int32_t readItem(const ItemField& field) {
  net_ctl::Item item = {};
  const int32_t result = net_ctl::getItem(field.number, &item);
  if (result >= 0) {
    std::memcpy(field.bytes, item.bytes, field.size);
  }
  return result;
}

int32_t readItems(DetailedInfo& info) {
  const ItemField fields[] = {
      {1, info.item1},
      {2, info.item2},
      {3, info.item3},
      {4, info.item4},
      {5, info.item5, whenItem1IsSet},
      {6, info.item6, whenItem1IsSet},
      {7, info.item7, whenItem1IsSet},
      {9, info.item9, whenItem1IsSet},
      {10, info.item10, whenItem1IsSet},
      {11, info.item11},
      {12, info.item12},
      {13, info.item13},
      {14, info.item14},
      {15, info.item15},
      {16, info.item16},
      {17, info.item17},
      {18, info.item18},
      {19, info.item19},
      {20, info.item20, whenItem19IsOne},
      {21, info.item21, whenItem19IsOne},
  };
  int32_t result = kOk;
  for (const ItemField& field : fields) {
    if (field.isWanted == nullptr || field.isWanted(info)) {
      result = readItem(field);
      RETURN_IF_FAILED(result);
    }
  }
  return result;
}

int32_t readNatInfo(net_ctl::NatInfo& natInfo) {
  natInfo.size = sizeof(natInfo);
  return net_ctl::getNatInfo(&natInfo);
}

}  // namespace

int32_t NetworkUtilsService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, getBandwidthInfo, getBasicNetworkInfo, getDetailedNetworkInfo);
}

int32_t NetworkUtilsService::abort(int64_t handle, RequestType type) {
  if (type == RequestType::kNetworkUtilsGetBandwidthInfo) {
    const auto test = static_cast<int32_t>(handle);
    online_utility::abortBandwidthTest(test);

    // Collecting the result ends the test, so that the handler's next query fails.
    online_utility::BandwidthTestResult unwanted = {};
    online_utility::getBandwidthTestResult(test, &unwanted);
  }
  return kOk;
}

int32_t NetworkUtilsService::getBandwidthInfo(const NetworkUtilsGetBandwidthInfoRequest&,
                                              Response<NetworkUtilsBandwidthInfo>& response,
                                              RequestMessage& message) {
  using Status = online_utility::BandwidthTestStatus;

  const online_utility::BandwidthTestParameter parameter = {.size = sizeof(parameter),
                                                            .reserved = {}};
  const int32_t test = online_utility::startBandwidthTest(&parameter);
  RETURN_IF_FAILED(test);
  message.status.setHandle(test);

  Status status = Status::kNone;
  while (status != Status::kFinished) {
    RETURN_IF_FAILED(online_utility::getBandwidthTestStatus(test, &status));
    Thread::sleepMicroseconds(kBandwidthPollMicroseconds);
  }
  return online_utility::getBandwidthTestResult(test, &response.getForWorker()->result);
}

int32_t NetworkUtilsService::getBasicNetworkInfo(const NetworkUtilsGetBasicNetworkInfoRequest&,
                                                 Response<NetworkUtilsBasicNetworkInfo>& response,
                                                 RequestMessage&) {
  NetworkUtilsBasicNetworkInfo& info = *response.getForWorker();
  // Unlike the other queries, the connection state ends the handler with a positive result too.
  if (const int32_t result = net_ctl::getState(&info.connectionState); result != kOk) {
    return result;
  }
  RETURN_IF_FAILED(readItem({14, info.item14}));
  return readNatInfo(info.natInfo);
}

int32_t NetworkUtilsService::getDetailedNetworkInfo(
    const NetworkUtilsGetDetailedNetworkInfoRequest&, Response<DetailedInfo>& response,
    RequestMessage&) {
  DetailedInfo& info = *response.getForWorker();
  if (const int32_t result = net_ctl::getState(&info.connectionState); result != kOk) {
    return result;
  }
  RETURN_IF_FAILED(readNatInfo(info.natInfo));
  return readItems(info);
}

}  // namespace qev::toolkit::zul

// Reading and consuming service entitlements.
#include <string_view>

#include "services/commerce/commerce_service.h"
#include "services/commerce/reply_date.h"
#include "services/common/web_call.h"

namespace qev::toolkit::zul {
namespace {

constexpr std::string_view kEntitlementGroup = "sdk:entitlement";

template <class Label>
int32_t parseEntitlement(const Json::Value& element, CommerceEntitlementOf<Label>& entitlement) {
  if (stringOf(element["entitlement_type"]) != "service") {
    return kOk;
  }
  entitlement.useCount = static_cast<int32_t>(element["use_count"].getInteger());
  entitlement.useLimit = element["use_limit"].getInteger();
  entitlement.activeFlag = element["active_flag"].getBoolean();
  readText(entitlement.entitlementLabel, element["id"]);
  entitlement.activeDate = dateOf(element["active_date"]);
  entitlement.inactiveDate = dateOf(element["inactive_date"]);

  const bool countsUses = entitlement.useCount != 0 || entitlement.useLimit > 0;
  entitlement.entitlementType =
      countsUses ? CommerceEntitlementType::kConsumable : CommerceEntitlementType::kPermanent;
  return kOk;
}

template <class R, class T, class Parse>
int32_t getOne(const R& request, T& payload, RequestMessage& message, Parse parse) {
  WebCall call(HttpMethod::kGet, kEntitlementGroup);
  call.path().append(
      "/v1/users/me/entitlements/%s?service_label=%u&entitlement_type=service&fields=active_flag",
      request.entitlementLabel.text, request.serviceLabel);
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    RETURN_IF_FAILED(payload.entitlements.allocate(1));
    payload.totalResults = 1;
    return parse(reply, payload.entitlements[0]);
  });
}

template <class R, class T, class Parse>
int32_t getPage(const R& request, T& payload, RequestMessage& message, Parse parse) {
  WebCall call(HttpMethod::kGet, kEntitlementGroup);
  call.path().append(
      "/v1/users/me/entitlements?service_label=%u&entitlement_type=service&start=%u&size=%u"
      "&fields=active_flag",
      request.serviceLabel, request.start, request.size);
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    RETURN_IF_FAILED(readList(payload.entitlements, reply["size"].getUInteger(),
                              reply["entitlements"],
                              [&](auto& entitlement, const Json::Value& element) {
                                return parse(element, entitlement);
                              }));
    payload.totalResults = reply["total_results"].getUInteger();
    return kOk;
  });
}

template <class R, class T, class Parse>
int32_t getEntitlements(const R& request, T& payload, RequestMessage& message, Parse parse) {
  return request.entitlementLabel.text[0] != '\0' ? getOne(request, payload, message, parse)
                                                  : getPage(request, payload, message, parse);
}

}  // namespace

int32_t CommerceService::parseServiceEntitlement(const Json::Value& element,
                                                 CommerceServiceEntitlement& entitlement) {
  return parseEntitlement(element, entitlement);
}

int32_t CommerceService::parseServiceEntitlementLongLabel(
    const Json::Value& element, CommerceServiceEntitlementLongLabel& entitlement) {
  return parseEntitlement(element, entitlement);
}

int32_t CommerceService::getServiceEntitlements(
    const CommerceGetServiceEntitlementsRequest& request, CommerceServiceEntitlements& payload,
    RequestMessage& message) {
  return getEntitlements(request, payload, message, parseServiceEntitlement);
}

int32_t CommerceService::getServiceEntitlementsLongLabel(
    const CommerceGetServiceEntitlementsLongLabelRequest& request,
    CommerceServiceEntitlementsLongLabel& payload, RequestMessage& message) {
  return getEntitlements(request, payload, message, parseServiceEntitlementLongLabel);
}

int32_t CommerceService::consumeServiceEntitlement(
    const CommerceConsumeServiceEntitlementRequest& request, Empty&, RequestMessage& message) {
  WebCall call(HttpMethod::kPut, kEntitlementGroup);
  call.path().append("/v1/users/me/entitlements/%s?service_label=%u", request.entitlementLabel.text,
                     request.serviceLabel);
  BodyWriter body;
  body.append(R"({"use_count":%d})", request.useCount);
  call.setBody(ContentType::kJson, body);
  return call.sendAndRead(message, [](const Json::Value& reply) {
    return static_cast<int32_t>(reply["use_limit"].getInteger());
  });
}

}  // namespace qev::toolkit::zul

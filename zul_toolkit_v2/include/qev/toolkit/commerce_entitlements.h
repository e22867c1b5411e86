// What a user has bought for use with the game's services, and using it up.
//
// Reading comes in two forms that differ only in the width of their labels.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/commerce_labels.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

enum class CommerceEntitlementType : int32_t {
  kNone = 0,        // no service entitlement; the whole record is at its defaults
  kPermanent = 1,   // never used, and with no uses left to count
  kConsumable = 2,  // with a use count or a use limit
};

template <class Label>
struct CommerceEntitlementOf {
  uint64_t activeDate = 0;  // both are an rtc::Tick; 0 when missing or malformed
  uint64_t inactiveDate = 0;
  int64_t useLimit = 0;
  int32_t useCount = 0;
  CommerceEntitlementType entitlementType = CommerceEntitlementType::kNone;
  char entitlementLabel[sizeof(Label::text)] = {};  // cut to fit, and terminated
  bool activeFlag = false;
};

template <class Label>
struct CommerceEntitlementsOf : Payload<CommerceEntitlementsOf<Label>> {
  // As many as the server announces. Those that it does not list are of type kNone.
  OwnedArray<CommerceEntitlementOf<Label>> entitlements;
  uint64_t totalResults = 0;  // on all pages
};

// One entitlement, or with an empty label a page of all of them.
template <class Label>
struct CommerceEntitlementQuery {
  Label entitlementLabel;
  uint32_t start = 0;
  uint32_t size = 64;  // not 0, unless there is a label
};

struct CommerceGetServiceEntitlementsRequest
    : Request<RequestType::kCommerceGetServiceEntitlements>,
      CommerceEntitlementQuery<CommerceEntitlementLabel> {};

using CommerceServiceEntitlement = CommerceEntitlementOf<CommerceEntitlementLabel>;
using CommerceServiceEntitlements = CommerceEntitlementsOf<CommerceEntitlementLabel>;

QEV_EXPORT int32_t
commerceGetServiceEntitlements(const CommerceGetServiceEntitlementsRequest& request,
                               Response<CommerceServiceEntitlements>* response);

struct CommerceGetServiceEntitlementsLongLabelRequest
    : Request<RequestType::kCommerceGetServiceEntitlementsLongLabel>,
      CommerceEntitlementQuery<CommerceEntitlementLongLabel> {};

using CommerceServiceEntitlementLongLabel = CommerceEntitlementOf<CommerceEntitlementLongLabel>;
using CommerceServiceEntitlementsLongLabel = CommerceEntitlementsOf<CommerceEntitlementLongLabel>;

QEV_EXPORT int32_t commerceGetServiceEntitlementsLongLabel(
    const CommerceGetServiceEntitlementsLongLabelRequest& request,
    Response<CommerceServiceEntitlementsLongLabel>* response);

struct CommerceConsumeServiceEntitlementRequest
    : Request<RequestType::kCommerceConsumeServiceEntitlement> {
  CommerceEntitlementLabel entitlementLabel;  // not empty
  int32_t useCount = 0;                       // how many uses to take; not 0
};

// On success the return code is the number of uses that remain.
QEV_EXPORT int32_t commerceConsumeServiceEntitlement(
    const CommerceConsumeServiceEntitlementRequest& request, Response<Empty>* response);

}  // namespace qev::toolkit::zul

#include "fuzz/reply_fuzzer.h"
#include "qev/toolkit/commerce.h"

namespace qev::toolkit::zul::fuzz {
namespace {

constexpr auto giveLabel = [](auto& request) { request.entitlementLabel.text[0] = 'G'; };

[[maybe_unused]] const bool added[] = {
    addRequest(commerceGetCategories),
    addRequest(commerceGetProducts),
    addRequest(commerceGetProducts, [](auto& request) { request.numProductLabels = 1; }),
    addRequest(commerceGetContainers),
    addRequest(commerceGetServiceEntitlements),
    addRequest(commerceGetServiceEntitlements, giveLabel),
    addRequest(commerceGetServiceEntitlementsLongLabel),
    addRequest(commerceGetServiceEntitlementsLongLabel, giveLabel),
    addRequest(commerceConsumeServiceEntitlement,
               [](auto& request) {
                 giveLabel(request);
                 request.useCount = 1;
               }),
};

}  // namespace
}  // namespace qev::toolkit::zul::fuzz

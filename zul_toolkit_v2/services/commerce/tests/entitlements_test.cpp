#include <span>
#include <string>
#include <vector>

#include "qev/toolkit/commerce.h"
#include "qev/toolkit/zul_utils.h"
#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::StrEq;
using web_api::Method;
using Type = CommerceEntitlementType;

const std::string kEntitlementsPath = "/v1/users/me/entitlements";

template <class R = CommerceGetServiceEntitlementsRequest>
R getRequest(const std::string& label, uint32_t size = 64) {
  R request;
  setField(request.entitlementLabel.text, label);
  request.size = size;
  return request;
}

CommerceConsumeServiceEntitlementRequest consumeRequest(const std::string& label = "GEMS",
                                                        int32_t useCount = 2) {
  CommerceConsumeServiceEntitlementRequest request;
  setField(request.entitlementLabel.text, label);
  request.useCount = useCount;
  return request;
}

class EntitlementsTest : public ToolkitTest {
 protected:
  EntitlementsTest() {
    replyWith(R"({"size":1,"total_results":1})");
    host::addRoute(Method::kPut, kEntitlementsPath, host::WebReply{.body = R"({"use_limit":3})"});
  }

  static void replyWith(const std::string& body) {
    host::addRoute(Method::kGet, kEntitlementsPath, host::WebReply{.body = body});
  }

  Response<CommerceServiceEntitlements> short_;
  Response<CommerceServiceEntitlementsLongLabel> long_;
  Response<Empty> empty_;
};

TEST_F(EntitlementsTest, APageHasAsManyRecordsAsItAnnounces) {
  replyWith(R"({"total_results":70,"size":5,"entitlements":[
      {"entitlement_type":"service","id":"seven-7","use_limit":5000000000,"active_flag":true,
       "active_date":"1970-01-01T00:00:01Z","inactive_date":"1970-01-01T00:00:02Z"},
      {"entitlement_type":"service","id":"USED","use_count":4294967297},
      {"entitlement_type":"service","id":"PASS","use_limit":-1},
      {"entitlement_type":"unified","id":"OTHER","use_count":1}]})");
  CommerceGetServiceEntitlementsRequest request;
  request.serviceLabel = 7;
  request.start = 64;
  ASSERT_EQ(commerceGetServiceEntitlements(request, &short_), 0);

  const host::WebRequest sent = host::takeWebRequests().at(0);
  EXPECT_EQ(sent.apiGroup, "sdk:entitlement");
  EXPECT_EQ(sent.path,
            "/v1/users/me/entitlements?service_label=7&entitlement_type=service&start=64&size=64"
            "&fields=active_flag");
  EXPECT_EQ(short_.get()->totalResults, 70U);
  const auto& list = short_.get()->entitlements;
  const auto isUnset = FieldsAre(0, 0, 0, 0, Type{0}, StrEq(""), false);
  EXPECT_THAT(
      std::span(list.data(), list.size()),
      ElementsAre(FieldsAre(1'000'000, 2'000'000, 5'000'000'000, 0, Type{2}, StrEq("seven-"), true),
                  FieldsAre(0, 0, 0, 1, Type{2}, StrEq("USED"), false),
                  FieldsAre(0, 0, -1, 0, Type{1}, StrEq("PASS"), false), isUnset, isUnset));
}

TEST_F(EntitlementsTest, ALabelAsksForOneAndNeedsNoPageSize) {
  replyWith(R"({"entitlement_type":"service","id":"seventeen-letters","size":9})");
  using LongRequest = CommerceGetServiceEntitlementsLongLabelRequest;
  events_.waitForEnd(commerceGetServiceEntitlementsLongLabel(
      asynchronous(getRequest<LongRequest>("a/label?of=16&it", 0)), &long_));
  ASSERT_EQ(long_.getReturnCode(), 0);
  EXPECT_EQ(host::takeWebRequests().at(0).path,
            "/v1/users/me/entitlements/a%2Flabel%3Fof%3D16%26it?service_label=0"
            "&entitlement_type=service&fields=active_flag");
  EXPECT_EQ(long_.get()->totalResults, 1U);
  ASSERT_EQ(long_.get()->entitlements.size(), 1U);
  EXPECT_STREQ(long_.get()->entitlements[0].entitlementLabel, "seventeen-letter");

  EXPECT_EQ(commerceGetServiceEntitlementsLongLabel(getRequest<LongRequest>("", 0), &long_),
            kIncorrectArguments);
  EXPECT_EQ(commerceGetServiceEntitlements(getRequest("", 0), &short_), kIncorrectArguments);
}

TEST_F(EntitlementsTest, AnEmptyPageKeepsItsTotalAndAnAbsurdOneNothing) {
  replyWith(R"({"total_results":70,"size":0,"entitlements":[{}]})");
  EXPECT_EQ(commerceGetServiceEntitlements({}, &short_), 0);
  EXPECT_TRUE(short_.get()->entitlements.empty());
  EXPECT_EQ(short_.get()->totalResults, 70U);

  replyWith(R"({"total_results":70,"size":-1})");
  EXPECT_EQ(commerceGetServiceEntitlements({}, &short_), kFailedToAllocate);
  EXPECT_EQ(short_.get()->totalResults, 0U);
}

TEST_F(EntitlementsTest, ConsumingEndsWithTheUsesThatRemain) {
  EXPECT_EQ(commerceConsumeServiceEntitlement(consumeRequest("G/M"), &empty_), 3);
  const host::WebRequest sent = host::takeWebRequests().at(0);
  EXPECT_EQ(sent.apiGroup, "sdk:entitlement");
  EXPECT_EQ(sent.path, "/v1/users/me/entitlements/G%2FM?service_label=0");
  EXPECT_EQ(sent.contentType, "application/json; charset=utf-8");
  EXPECT_EQ(sent.body, R"({"use_count":2})");

  EXPECT_EQ(commerceConsumeServiceEntitlement(consumeRequest(""), &empty_), kIncorrectArguments);
  EXPECT_EQ(commerceConsumeServiceEntitlement(consumeRequest("G", 0), &empty_),
            kIncorrectArguments);

  host::addRoute(Method::kPut, "/", host::WebReply{.status = 409, .body = "used up"});
  EXPECT_EQ(commerceConsumeServiceEntitlement(consumeRequest(), &empty_),
            web_api::serverError(409));
  ASSERT_NE(empty_.getServerError(), nullptr);
  EXPECT_STREQ(empty_.getServerError()->body, "used up");
}

TEST_F(EntitlementsTest, AnAbortEndsAHeldExchange) {
  EXPECT_EQ(abortDuringSend(commerceGetServiceEntitlements, {}, short_), web_api::kErrorAborted);
  EXPECT_EQ(abortDuringSend(commerceGetServiceEntitlementsLongLabel, {}, long_),
            web_api::kErrorAborted);
  EXPECT_EQ(abortDuringSend(commerceConsumeServiceEntitlement, consumeRequest(), empty_),
            web_api::kErrorAborted);
}

TEST_F(EntitlementsTest, EveryFailureIsClean) {
  expectEveryFailureIsClean(commerceGetServiceEntitlements, getRequest("GEMS"));
  expectEveryFailureIsClean(commerceGetServiceEntitlementsLongLabel, {});
  expectEveryFailureIsClean(commerceConsumeServiceEntitlement, consumeRequest());
}

// A store with one product, which the user owns once the checkout dialog has been shown for it.
void openGemShop() {
  host::addRoute(Method::kGet, "/v1/users/me/container/", host::WebReply{.body = R"([{"links":[
      {"container_type":"product","label":"GEMPACK","skus":[{"type":"standard","label":"U001"}]}
  ]}])"});
  host::addRoute(Method::kGet, kEntitlementsPath, [](const host::WebRequest& request) {
    const host::StorePage page = host::storeDialog().lastOpened().value_or(host::StorePage());
    const bool owns =
        page.userId == request.userId && page.targets == std::vector<std::string>{"0:GEMPACK-U001"};
    return host::WebReply{.body = !owns ? R"({"size":0})" : R"({"size":1,"entitlements":[
        {"entitlement_type":"service","id":"GEMS","use_limit":5}]})"};
  });
}

TEST_F(EntitlementsTest, AUserSignsInBrowsesBuysAndConsumes) {
  openGemShop();
  host::signinDialog().finishWhenOpened(0);
  host::storeDialog().finishWhenOpened(0);
  host::signOut(kUser);
  events_.waitFor(RequestType::kNotificationUserStateChange);

  ASSERT_EQ(zulUtilsDisplaySigninDialog({}, &empty_), 0);
  events_.waitFor(RequestType::kNotificationUserStateChange);
  ASSERT_EQ(commerceGetServiceEntitlements({}, &short_), 0);
  EXPECT_TRUE(short_.get()->entitlements.empty());

  Response<CommerceProducts> products;
  ASSERT_EQ(commerceGetProducts({}, &products), 0);
  ASSERT_EQ(products.get()->products.size(), 1U);
  const CommerceProduct& product = products.get()->products[0];

  CommerceDisplayCheckoutDialogRequest checkout;
  setField(checkout.targets[0].productLabel.text, product.label);
  setField(checkout.targets[0].skuLabel.text, product.skus[0].label);
  checkout.numTargets = 1;
  ASSERT_EQ(commerceDisplayCheckoutDialog(checkout, &empty_), 0);

  ASSERT_EQ(commerceGetServiceEntitlements({}, &short_), 0);
  ASSERT_EQ(short_.get()->entitlements.size(), 1U);
  const CommerceServiceEntitlement& gems = short_.get()->entitlements[0];
  EXPECT_EQ(gems.useLimit, 5);
  EXPECT_EQ(commerceConsumeServiceEntitlement(consumeRequest(gems.entitlementLabel), &empty_), 3);
  EXPECT_EQ(host::takeWebRequests().back().path, "/v1/users/me/entitlements/GEMS?service_label=0");
}

}  // namespace
}  // namespace qev::toolkit::zul::test

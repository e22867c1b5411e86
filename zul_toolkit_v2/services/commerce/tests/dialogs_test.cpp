#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "qev/toolkit/commerce.h"
#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;

constexpr uint32_t kServiceLabel = 7;

// A request and its entry function. `async` is all that is left to choose.
using Show = std::function<int32_t(bool async, Response<Empty>* response)>;

template <class R>
Show showWith(int32_t (*entry)(const R&, Response<Empty>*), R request) {
  request.serviceLabel = kServiceLabel;
  return [entry, request](bool async, Response<Empty>* response) {
    return entry(async ? asynchronous(request) : request, response);
  };
}

// A count other than that of the targets makes a bad request.
template <class R, class Target>
Show showTargets(int32_t (*entry)(const R&, Response<Empty>*), const std::vector<Target>& targets,
                 uint64_t numTargets) {
  R request;
  std::ranges::copy(targets, request.targets);
  request.numTargets = numTargets;
  return showWith(entry, request);
}

Show category(const std::string& label) {
  CommerceDisplayCategoryBrowseDialogRequest request;
  setField(request.categoryLabel.text, label);
  return showWith(commerceDisplayCategoryBrowseDialog, request);
}

Show product(const std::string& label) {
  CommerceDisplayProductBrowseDialogRequest request;
  setField(request.productLabel.text, label);
  return showWith(commerceDisplayProductBrowseDialog, request);
}

Show voucher(const std::string& code) {
  CommerceDisplayVoucherCodeInputDialogRequest request;
  setField(request.target, code);
  return showWith(commerceDisplayVoucherCodeInputDialog, request);
}

Show join(uint64_t features) {
  CommerceDisplayJoinVantorDialogRequest request;
  request.features = features;
  return showWith(commerceDisplayJoinVantorDialog, request);
}

Show checkout(const std::vector<CommerceCheckoutTarget>& targets) {
  return showTargets(commerceDisplayCheckoutDialog, targets, targets.size());
}

Show longCheckout(const std::vector<CommerceCheckoutTargetLongSku>& targets) {
  return showTargets(commerceDisplayCheckoutDialogLongSku, targets, targets.size());
}

Show downloads(const std::vector<CommerceDownloadListTarget>& targets) {
  return showTargets(commerceDisplayDownloadListDialog, targets, targets.size());
}

struct Page {
  uint32_t requestType;
  Show show;
  uint32_t mode;
  std::vector<std::string> targets;
  uint64_t features = 0;
};

// One of each request type.
std::vector<Page> pages() {
  return {
      {14, category("MAPS"), 0, {"MAPS"}},
      {15, product("HAT"), 1, {"HAT"}},
      {16, voucher("AB-12"), 2, {"AB-12"}},
      {17,
       checkout({{{"P"}, {"S"}},
                 {{"Q"}, {""}},
                 {{"R"}, {"T"}, 0},
                 {{"SIXTEEN-LETTERS!"}, {"FOUR"}, 12345678}}),
       3,
       {"7:P-S", "Q", "0:R-T", "12345678:SIXTEEN-LETTERS!-FOU"}},
      {123,
       longCheckout({{{"P"}, {"NINE-LONG"}}, {{"SIXTEEN-LETTERS!"}, {"NINE-LONG"}, 12345678}}),
       3,
       {"7:P-NINE-LONG", "12345678:SIXTEEN-LETTERS!-NINE-LON"}},
      {18, join(0x100000002), 5, {}, 0x100000002},
      {19, downloads({{{"P"}, {"S"}}, {{"Q"}, {""}}}), 4, {"P-S", "Q"}},
  };
}

CommerceSetLumStoreIconDisplayStateRequest iconRequest(bool show) {
  CommerceSetLumStoreIconDisplayStateRequest request;
  request.show = show;
  request.position = 2;
  return request;
}

class StoreDialogTest : public ToolkitTest {
 protected:
  Response<Empty> response_;
  Response<Empty> waiting_;
  Response<Empty> icon_;
};

TEST_F(StoreDialogTest, OpensItsPageAndEndsWithTheDialogsResult) {
  std::vector<Page> all = pages();
  all.insert(all.end(),
             {{14, category(""), 0, {}}, {16, voucher(""), 2, {}}, {19, downloads({}), 4, {}}});
  host::storeDialog().finishWhenOpened(2);
  for (const Page& page : all) {
    SCOPED_TRACE(page.requestType);
    EXPECT_EQ(page.show(/*async=*/false, &response_), 2);
    EXPECT_THAT(host::storeDialog().lastOpened().value(),
                FieldsAre(commerce_dialog::Mode{page.mode}, kUser, kServiceLabel, page.targets,
                          page.features));
  }
}

TEST_F(StoreDialogTest, AnAbortClosesEachDialog) {
  for (const Page& page : pages()) {
    SCOPED_TRACE(page.requestType);
    const int32_t id = page.show(/*async=*/true, &response_);
    ASSERT_TRUE(host::storeDialog().waitUntilRunning());
    ASSERT_EQ(Core::abortRequest(id), kOk);
    settle();
    EXPECT_EQ(response_.getReturnCode(), 10);
    EXPECT_THAT(events_.takeTypes(),
                ElementsAre(RequestType::kNotificationDialogOpened,
                            RequestType::kNotificationDialogClosed, RequestType{page.requestType}));
  }
}

TEST_F(StoreDialogTest, RefusesBadTargets) {
  const std::string unterminated(64, 'x');
  const std::vector<CommerceCheckoutTarget> tenProducts(10, {{"P"}, {}});
  const Show refused[] = {
      category(unterminated),
      product(""),
      product(unterminated),
      voucher(unterminated),
      join(0),
      checkout({}),
      checkout({{{""}, {"S"}}}),
      checkout({{{"P"}, {"S"}}, {{"Q"}, {""}, 0}}),
      longCheckout({{{"P"}, {""}, 0}}),
      downloads({{{""}, {"S"}}}),
      showTargets(commerceDisplayCheckoutDialog, tenProducts, 11),
      showTargets(commerceDisplayDownloadListDialog,
                  std::vector<CommerceDownloadListTarget>{{{"P"}, {}}}, 11),
  };
  host::storeDialog().finishWhenOpened(0);
  for (const Show& show : refused) {
    EXPECT_EQ(show(/*async=*/false, &response_), kIncorrectArguments) << &show - refused;
  }
  EXPECT_EQ(checkout(tenProducts)(/*async=*/false, &response_), 0);
}

TEST_F(StoreDialogTest, TheResponseIsResetOnlyOnceTheLibraryIsUp) {
  host::addRoute(web_api::Method::kPut, "/", host::WebReply{.status = 409, .body = "earlier"});
  CommerceConsumeServiceEntitlementRequest consume;
  consume.entitlementLabel = {"GEMS"};
  consume.useCount = 1;
  ASSERT_LT(commerceConsumeServiceEntitlement(consume, &response_), 0);

  const host::CallFault initialize("commerce_dialog::initialize", kInjectedError);
  EXPECT_EQ(join(1)(/*async=*/false, &response_), kInjectedError);
  EXPECT_NE(response_.getServerError(), nullptr);

  const host::CallFault open("commerce_dialog::open", kInjectedError);
  EXPECT_EQ(join(1)(/*async=*/false, &response_), kInjectedError);
  EXPECT_EQ(response_.getServerError(), nullptr);
}

TEST_F(StoreDialogTest, TheIconOvertakesWaitingRequests) {
  join(1)(/*async=*/true, &response_);
  ASSERT_TRUE(host::storeDialog().waitUntilRunning());
  category("")(/*async=*/true, &waiting_);
  commerceSetLumStoreIconDisplayState(asynchronous(iconRequest(true)), &icon_);
  ASSERT_TRUE(host::storeDialog().finish(0));
  ASSERT_TRUE(host::storeDialog().waitUntilRunning());
  EXPECT_EQ(host::storeIconPosition(), 2U);
  ASSERT_TRUE(host::storeDialog().finish(0));

  EXPECT_EQ(commerceSetLumStoreIconDisplayState(iconRequest(false), &icon_), 0);
  EXPECT_EQ(host::storeIconPosition(), std::nullopt);
}

TEST_F(StoreDialogTest, EveryFailureIsClean) {
  host::storeDialog().finishWhenOpened(0);
  for (const Page& page : pages()) {
    SCOPED_TRACE(page.requestType);
    expectEveryFailureIsClean({.run = [&] { return page.show(/*async=*/false, &response_); }});
  }
  expectEveryFailureIsClean(commerceSetLumStoreIconDisplayState, iconRequest(true));
}

}  // namespace
}  // namespace qev::toolkit::zul::test

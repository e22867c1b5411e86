#include "qev/toolkit/network_utils.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class NetworkUtilsTest : public ToolkitTest {
 protected:
  // Every byte of an item is its number, but for item 19, which is the number 1.
  NetworkUtilsTest() {
    for (uint32_t number = 1; number <= 21; ++number) {
      host::setNetworkItem(number, std::string(256, static_cast<char>(number)));
    }
    host::setNetworkItem(19, "\1");
    host::setNatInfo({.size = 0, .natType = 2, .publicAddress = {192, 0, 2, 1}, .reserved = {}});
  }

  int32_t readBasic() { return networkUtilsGetBasicNetworkInfo({}, &basic_); }
  int32_t readDetailed() { return networkUtilsGetDetailedNetworkInfo({}, &detailed_); }

  Response<NetworkUtilsBandwidthInfo> bandwidth_;
  Response<NetworkUtilsBasicNetworkInfo> basic_;
  Response<NetworkUtilsDetailedNetworkInfo> detailed_;
};

TEST_F(NetworkUtilsTest, WaitsForTheBandwidthTest) {
  host::setBandwidth(1e6, 5e7);
  events_.waitForEnd(networkUtilsGetBandwidthInfo(
      asynchronous(NetworkUtilsGetBandwidthInfoRequest()), &bandwidth_));
  EXPECT_EQ(bandwidth_.getReturnCode(), 0);
  EXPECT_EQ(bandwidth_.get()->result.uploadBitsPerSecond, 1e6);
  EXPECT_EQ(bandwidth_.get()->result.downloadBitsPerSecond, 5e7);
  EXPECT_EQ(host::moduleLoadCount(25), 1);
}

TEST_F(NetworkUtilsTest, AnAbortEndsTheBandwidthTestOnce) {
  const host::CallLog hook(
      host::CallFilter("online_utility::*").onThread("Toolkit::ZUL::AbortThread"));
  EXPECT_EQ(abortDuring("online_utility::getBandwidthTestStatus", networkUtilsGetBandwidthInfo, {},
                        bandwidth_),
            online_utility::kErrorAborted);
  settle();
  EXPECT_THAT(hook.calls(), ElementsAre("online_utility::abortBandwidthTest",
                                        "online_utility::getBandwidthTestResult"));
  EXPECT_THAT(events_.takeTypes(), IsEmpty());
}

TEST_F(NetworkUtilsTest, TheBasicInfoKeepsWhatWasReadBeforeAFailure) {
  const NetworkUtilsBasicNetworkInfo& info = *basic_.get();
  const host::CallFault fault("net_ctl::getNatInfo", kInjectedError);
  EXPECT_EQ(readBasic(), kInjectedError);
  EXPECT_EQ(info.connectionState, net_ctl::State{3});
  EXPECT_THAT(info.item14, Each(14));
  EXPECT_EQ(info.natInfo.natType, 0U);

  EXPECT_EQ(readBasic(), 0);
  EXPECT_THAT(info.natInfo, FieldsAre(16, 2, ElementsAre(192, 0, 2, 1), Each(0)));
}

TEST_F(NetworkUtilsTest, AnyResultButZeroFromTheConnectionStateEndsTheRequest) {
  for (const int32_t code : {1, kInjectedError}) {
    SCOPED_TRACE(code);
    const host::CallLog log(host::CallFilter("net_ctl::get*").onThread(kMainThread));
    const host::CallFault fault("net_ctl::getState", code, host::kEveryCall);
    EXPECT_EQ(readBasic(), code);
    EXPECT_EQ(readDetailed(), code);
    EXPECT_THAT(log.calls(), ElementsAre("net_ctl::getState", "net_ctl::getState"));
    EXPECT_THAT(basic_.get()->item14, Each(0));
    EXPECT_EQ(detailed_.get()->item1, 0U);
  }
}

TEST_F(NetworkUtilsTest, EachItemFillsItsOwnField) {
  const host::CallLog log(host::CallFilter("net_ctl::get*").onThread(kMainThread));
  ASSERT_EQ(readDetailed(), 0);
  EXPECT_THAT(log.calls(), SizeIs(22));

  const NetworkUtilsDetailedNetworkInfo& info = *detailed_.get();
  EXPECT_EQ(info.connectionState, net_ctl::State{3});
  EXPECT_EQ(info.natInfo.natType, 2U);
  EXPECT_THAT((std::vector{info.item1, info.item3, info.item4, info.item7, info.item11}),
              ElementsAre(0x01010101, 0x03030303, 0x04040404, 0x07070707, 0x0b0b0b0b));
  EXPECT_THAT((std::vector<uint32_t>{info.item9, info.item10, info.item19, info.item21}),
              ElementsAre(9, 10, 1, 0x1515));
  const std::pair<std::span<const uint8_t>, int> arrays[] = {
      {info.item2, 2},   {info.item5, 5},   {info.item6, 6},   {info.item12, 12},
      {info.item13, 13}, {info.item14, 14}, {info.item15, 15}, {info.item16, 16},
      {info.item17, 17}, {info.item18, 18}, {info.item20, 20}};
  for (const auto& [bytes, number] : arrays) {
    EXPECT_THAT(bytes, Each(number));
  }
}

TEST_F(NetworkUtilsTest, ItemsThatAreNotReadKeepTheirEarlierValues) {
  ASSERT_EQ(readDetailed(), 0);
  for (uint32_t number = 1; number <= 21; ++number) {
    host::setNetworkItem(number, "");
  }
  host::setNetworkItem(19, "\2");
  const NetworkUtilsDetailedNetworkInfo& info = *detailed_.get();

  // The fifth item to be read is now number 11.
  const host::CallFault fault("net_ctl::getItem", kInjectedError, /*nth=*/5);
  EXPECT_EQ(readDetailed(), kInjectedError);
  EXPECT_EQ(info.item4, 0U);
  EXPECT_EQ(info.item11, 0x0b0b0b0bU);
  EXPECT_THAT(info.item12, Each(12));

  EXPECT_EQ(readDetailed(), 0);
  EXPECT_THAT(info.item12, Each(0));
  EXPECT_EQ(info.item19, 2U);
  EXPECT_THAT((std::vector<uint32_t>{info.item5[0], info.item6[0], info.item7, info.item9,
                                     info.item10, info.item20[0], info.item21}),
              ElementsAre(5, 6, 0x07070707, 9, 10, 20, 0x1515));
}

TEST_F(NetworkUtilsTest, EveryFailureIsClean) {
  expectEveryFailureIsClean(networkUtilsGetBandwidthInfo, {});
  expectEveryFailureIsClean(networkUtilsGetBasicNetworkInfo, {});
  expectEveryFailureIsClean(networkUtilsGetDetailedNetworkInfo, {});
}

}  // namespace
}  // namespace qev::toolkit::zul::test

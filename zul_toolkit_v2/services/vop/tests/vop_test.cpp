/*
 * Tests vopGetData against a simulated title storage. They cover what is read, what happens when
 * the slot changes during a read, and the deletion of the storage request and context afterwards,
 * including which error is reported when that fails.
 */
#include "qev/toolkit/vop.h"

#include "qev/toolkit/rix.h"
#include "testing/requests.h"

namespace qev::toolkit::zul::test {
namespace {

using Read = VopGetDataRequest;

class VopTest : public ToolkitTest {
 protected:
  // Each character is the digit of its own offset, so a partial read shows where it began.
  VopTest() { host::setSmallStorageSlot(0, 2, "0123456789"); }

  static Read request() { return with(Read(), &Read::slotId, 2); }
  std::string data() const { return textOfBytes(response_.get()->data); }

  Response<VopData> response_;
};

TEST_F(VopTest, ReadsTheStatusTheSlotOrAPartOfIt) {
  EXPECT_EQ(vopGetData(with(request(), &Read::statusOnly, true), &response_), kOk);
  EXPECT_EQ(response_.get()->status.dataSize, 10U);
  EXPECT_EQ(response_.get()->dataSize(), 0U);

  Read part = request();
  // The option has no effect until useOption is set: the first read returns all ten characters,
  // the second the four from offset 3.
  part.option = {.offset = 3, .length = 4, .reserved = {}};
  EXPECT_EQ(vopGetData(part, &response_), kOk);
  EXPECT_EQ(data(), "0123456789");
  EXPECT_EQ(vopGetData(with(part, &Read::useOption, true), &response_), kOk);
  EXPECT_EQ(data(), "3456");

  // With allocations failing, a copy can't take over the data, and its status is left empty as
  // well.
  const host::CallFault fault(kGameAllocate, kInjectedError);
  EXPECT_EQ(VopData(*response_.get()).status.dataSize, 0U);
}

TEST_F(VopTest, AnEmptySlotHasOnlyAStatus) {
  const Read otherLabel = with(request(), &Read::serviceLabel, 1);
  // An empty slot is an error when its data is wanted, yet the title context must still have been
  // deleted.
  EXPECT_EQ(vopGetData(otherLabel, &response_), kFailedToAllocate);
  EXPECT_EQ(numLive("title_storage::titleContext"), 0);
  EXPECT_EQ(vopGetData(with(otherLabel, &Read::statusOnly, true), &response_), kOk);
}

TEST_F(VopTest, BothReadsSeeTheSameContents) {
  // Holds the read at its second getSmallData call, so the slot can be given a longer text in
  // between. The result must still be the text that the first call measured.
  host::CallHold second("title_storage::getSmallData", 2);
  const int32_t requestId = vopGetData(asynchronous(request()), &response_);
  ASSERT_TRUE(second.waitUntilReached());
  host::setSmallStorageSlot(0, 2, "something much longer");
  second.release();
  events_.waitForEnd(requestId);
  EXPECT_EQ(data(), "0123456789");
}

TEST_F(VopTest, BothDeletionsAreMadeAndTheFirstFailureCounts) {
  constexpr int32_t kLaterError = kInjectedError + 1;
  const host::CallLog contexts("title_storage::deleteTitleContext");
  {
    // Deleting the context takes the request with it.
    const host::CallFault fault("title_storage::deleteRequest", kInjectedError);
    // The data has arrived by then, so the response is filled although the request reports a
    // failure.
    EXPECT_EQ(vopGetData(request(), &response_), kInjectedError);
    EXPECT_EQ(data(), "0123456789");
  }
  const host::CallFault first("title_storage::deleteRequest", kInjectedError);
  {
    // In the first read both deletions fail and the earlier error is returned. In the second only
    // the context's deletion fails, so its error comes through.
    const host::CallFault later("title_storage::deleteTitleContext", kLaterError, host::kEveryCall);
    EXPECT_EQ(vopGetData(request(), &response_), kInjectedError);
    EXPECT_EQ(vopGetData(request(), &response_), kLaterError);
  }
  // One deletion attempt for each of the three reads: a failed deleteRequest doesn't keep the
  // context from being deleted.
  EXPECT_EQ(contexts.calls().size(), 3U);

  // The two that were refused are the newest, and ids count up.
  const int32_t next = title_storage::createSmallStorageContext(0, kUser);
  // Removes the two contexts whose deletion was refused, along with the one just created to learn
  // the current id.
  for (const int32_t context : {next - 2, next - 1, next}) {
    EXPECT_EQ(title_storage::deleteTitleContext(context), kOk);
  }
}

TEST_F(VopTest, TheModuleOutlastsTheOtherStorageService) {
  RixGetFriendsVariableRequest other;
  other.slotId = 1;
  EXPECT_EQ(resultOf(rixGetFriendsVariable, other), kOk);
  EXPECT_EQ(vopGetData(request(), &response_), kOk);
  // Each of the two services has loaded the module for itself, so ending one leaves it available
  // to the other.
  EXPECT_EQ(host::moduleLoadCount(44), 2);
  terminateService(ServiceType::kRix);
  EXPECT_EQ(vopGetData(request(), &response_), kOk);
}

TEST_F(VopTest, AnAbortEndsTheRead) {
  EXPECT_EQ(abortDuring("title_storage::getSmallData", vopGetData, request(), response_),
            title_storage::kErrorAborted);
}

TEST_F(VopTest, EveryFailureIsClean) { expectEveryFailureIsClean(vopGetData, request()); }

}  // namespace
}  // namespace qev::toolkit::zul::test

/*
 * Runs the storage requests from the game's entry functions down to a simulated library, and
 * checks the status conversion byte by byte. The fixture builds a valid request of whatever type a
 * test names, using its own state: usesOnlineIds_ and alternate_ choose the form, while slotIds_
 * and inputs_ supply the lists. A test therefore changes these members before it calls valid(),
 * and then overrides single fields on the copy. Checks common to all request types go through
 * forEachRequest.
 */
#include "qev/toolkit/rix.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "services/rix/status_conversion.h"
#include "testing/requests.h"
#include "testing/texts.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using title_storage::kErrorConditionNotMet;
using title_storage::SortOrder;
using Get = RixGetVariablesRequest;
using Set = RixSetVariablesRequest;
using Add = RixAddToAndGetVariableRequest;
using Try = RixTryAndSetVariableRequest;
using UsersVariable = RixGetUsersVariableRequest;
using FriendsVariable = RixGetFriendsVariableRequest;
using GetData = RixGetDataRequest;
using SetData = RixSetDataRequest;
using Delete = RixDeleteDataRequest;
using UsersStatus = RixGetUsersDataStatusRequest;
using FriendsStatus = RixGetFriendsDataStatusRequest;

RixTargetUser byAccount(uint64_t accountId) {
  RixTargetUser target;
  target.accountId = accountId;
  return target;
}

// isOnlineId is what makes a request use the name. An empty name gives a target that the entries
// refuse.
RixTargetUser byName(std::string_view onlineId) {
  RixTargetUser target;
  setField(target.onlineId.text, onlineId);
  target.isOnlineId = true;
  return target;
}

std::vector<int64_t> valuesOf(const RixVariables& payload) {
  std::vector<int64_t> values;
  for (const title_storage::Variable& variable : payload.variables) {
    values.push_back(variable.value);
  }
  return values;
}

class RixTest : public ToolkitTest {
 protected:
  // The calling user is 1001, alice. Her friends are bob (1002) and dave (1004); carol (1003) is
  // left out so that tests can tell friends from other users.
  RixTest() {
    addOtherUsers();
    host::addFriendship(1001, 1002);
    host::addFriendship(1001, 1004);
  }

  // A valid request about slot 1 of bob, or of carol and bob, in the form that the fixture is set
  // to.
  template <class R>
  R valid() const {
    // Fields are detected by name at compile time, so one body serves every request type and sets
    // only what the type has.
    R r;
    if constexpr (requires { r.target; }) {
      r.target = usesOnlineIds_ ? byName("bob") : byAccount(1002);
    }
    if constexpr (requires { r.slotId; }) {
      r.slotId = 1;
    }
    if constexpr (requires { r.alternateQuery; }) {
      r.alternateQuery = alternate_;
    }
    if constexpr (requires { r.slotIds; }) {
      // The count is 1 although the list is longer, so a test can raise the count without
      // supplying more entries.
      r = with(r, &R::slotIds, slotIds_.data(), &R::numSlots, 1);
    } else if constexpr (requires { r.variables; }) {
      r = with(r, &R::variables, inputs_.data(), &R::numVariables, 1);
    } else if constexpr (requires { r.users; }) {
      // The two arrays have unrelated element types, so one side is cast to const void* to give
      // the conditional a common type.
      r.users = usesOnlineIds_ ? static_cast<const void*>(onlineIds_) : accountIds_;
      r = with(r, &R::numUsers, 2, &R::usersAreOnlineIds, usesOnlineIds_);
    } else if constexpr (requires { r.data; }) {
      r = with(r, &R::data, "saved", &R::dataSize, 5);
    } else if constexpr (requires { r.compareOperator; }) {
      // An operator of zero is refused, so a valid request has to name one. Whether the comparison
      // then holds does not affect the result code.
      r.compareOperator = RixCompareOperator::kEqual;
    }
    return r;
  }

  // Calls `visit` with the entry function and a valid request of each type.
  template <class Visit>
  void forEachRequest(Visit visit) const {
    // The order matters: variables and data are written before they are read, and the deletion
    // comes last. EachRequestCallsTheFormThatItSelects lists its expected calls in this same
    // order.
    visit(rixSetVariables, valid<Set>());
    visit(rixGetVariables, valid<Get>());
    visit(rixAddToAndGetVariable, valid<Add>());
    visit(rixTryAndSetVariable, valid<Try>());
    visit(rixGetUsersVariable, valid<UsersVariable>());
    visit(rixGetFriendsVariable, valid<FriendsVariable>());
    visit(rixSetData, valid<SetData>());
    visit(rixGetData, valid<GetData>());
    visit(rixGetUsersDataStatus, valid<UsersStatus>());
    visit(rixGetFriendsDataStatus, valid<FriendsStatus>());
    visit(rixDeleteData, valid<Delete>());
  }

  // Writes both the variable and the data of slot 1, in that order, always by account id whatever
  // form the fixture is set to. The value stays in inputs_, so later Set requests carry it too. A
  // failed ASSERT leaves only this function, not the calling test.
  void store(uint64_t accountId, int64_t value) {
    inputs_[0].value = value;
    const RixTargetUser target = byAccount(accountId);
    ASSERT_EQ(resultOf(rixSetVariables, with(valid<Set>(), &Set::target, target)), kOk);
    ASSERT_EQ(resultOf(rixSetData, with(valid<SetData>(), &SetData::target, target)), kOk);
  }

  bool usesOnlineIds_ = false;
  bool alternate_ = false;
  // One entry more than the highest limit, 256, so that even a request with one too many points at
  // real entries. All of them name slot 1.
  std::vector<int32_t> slotIds_ = std::vector(257, 1);
  // The value comes first, then the slot: this is 5 in slot 1.
  std::vector<RixVariableInput> inputs_ = std::vector(257, RixVariableInput{5, 1});
  // The same users in the same order as accountIds_, so expected lists hold for both forms.
  const online::OnlineId onlineIds_[2] = {{"carol", {}}, {"bob", {}}};
  const uint64_t accountIds_[2] = {1003, 1002};
  Response<RixVariables> variables_;
  Response<RixData> data_;
};

TEST_F(RixTest, EntriesRefuseEmptyTargetsAndBadSlotsAndLists) {
  // The requests differ in how they say whose storage they mean, and that decides which bad values
  // apply.
  forEachRequest([]<class R>(auto entry, const R& r) {
    std::vector<R> refused;
    if constexpr (requires { r.target; }) {
      // The whole target is replaced, so both kinds of empty target are tried on each such
      // request, whatever the fixture's form.
      refused = {with(r, &R::target, byAccount(0)), with(r, &R::target, byName(""))};
    } else if constexpr (requires { r.users; }) {
      refused = {with(r, &R::users, nullptr), with(r, &R::numUsers, 0), with(r, &R::numUsers, 101)};
    } else {
      // What remains are the friends requests, which name no user but have a limit from 1 to 100.
      refused = {with(r, &R::limit, 0), with(r, &R::limit, 101)};
    }
    if constexpr (requires { r.slotId; }) {
      refused.insert(refused.end(), {with(r, &R::slotId, 0), with(r, &R::slotId, -1)});
    }
    for (const R& request : refused) {
      EXPECT_EQ(resultOf(entry, request), kIncorrectArguments)
          << "type " << static_cast<int>(R::kRequestType) << ", case " << &request - refused.data();
    }
  });
  // These lists and data belong to single request types, so the loop above does not reach them.
  EXPECT_THAT(std::vector({resultOf(rixGetVariables, with(valid<Get>(), &Get::slotIds, nullptr)),
                           resultOf(rixSetVariables, with(valid<Set>(), &Set::variables, nullptr)),
                           resultOf(rixSetData, with(valid<SetData>(), &SetData::data, nullptr)),
                           resultOf(rixSetData, with(valid<SetData>(), &SetData::dataSize, 0))}),
              Each(kIncorrectArguments));
}

// An online id allows four times as many slots as an account id: 256 against 64 for variables, and
// 64 against 16 for deletions.
TEST_F(RixTest, TheSlotLimitDependsOnTheFormOfTheTarget) {
  // `count` is a pointer to the member that holds the number of entries. Zero and limit + 1 are
  // refused, while the limit itself passes.
  const auto expectLimit = [](auto entry, const auto& request, auto count, uint32_t limit) {
    EXPECT_EQ(resultOf(entry, with(request, count, 0)), kIncorrectArguments);
    EXPECT_EQ(resultOf(entry, with(request, count, limit)), kOk) << limit;
    EXPECT_EQ(resultOf(entry, with(request, count, limit + 1)), kIncorrectArguments) << limit;
  };
  for (const bool byOnlineId : {false, true}) {
    usesOnlineIds_ = byOnlineId;
    expectLimit(rixGetVariables, valid<Get>(), &Get::numSlots, byOnlineId ? 256 : 64);
    expectLimit(rixSetVariables, valid<Set>(), &Set::numVariables, byOnlineId ? 256 : 64);
    expectLimit(rixDeleteData, valid<Delete>(), &Delete::numSlots, byOnlineId ? 64 : 16);
  }
}

TEST_F(RixTest, EachRequestCallsTheFormThatItSelects) {
  // The low bit of `form` selects online ids and the next bit the alternate query, so form 3
  // expects getVariablesByOnlineIdAlternate.
  for (const int form : {0, 1, 2, 3}) {
    usesOnlineIds_ = form % 2 == 1;
    alternate_ = form >= 2;
    const std::string by = usesOnlineIds_ ? "ByOnlineId" : "ByAccountId";
    const std::string alternate = alternate_ ? "Alternate" : "";
    const std::string both = by + alternate;
    std::vector<std::string> expected;
    // Writes and the deletion have no alternate form, and friends queries have no user form.
    // getData appears twice because the status and the data are read by separate calls.
    for (const std::string& call :
         {"setVariables" + by, "getVariables" + both, "addToVariable" + both,
          "trySetVariable" + both, "getUsersVariable" + both, "getFriendsVariable" + alternate,
          "setData" + by, "getData" + both, "getData" + both, "getUsersDataStatus" + both,
          "getFriendsDataStatus" + alternate, "deleteData" + by}) {
      expected.push_back("title_storage::" + call);
    }
    // Creating and deleting contexts and requests is filtered out, which leaves just the
    // operations.
    const host::CallLog log(host::CallFilter("title_storage::*")
                                .except("title_storage::create*")
                                .except("title_storage::deleteRequest")
                                .except("title_storage::deleteTitleContext"));
    // Taking the entry as a typed function pointer lets the payload type T be deduced from its
    // signature.
    forEachRequest([&]<class R, class T>(int32_t (*entry)(const R&, Response<T>*), const R& r) {
      const auto response = std::make_unique<Response<T>>();
      // The request runs asynchronously, so the response must live until the wait is over.
      events_.waitForEnd(entry(asynchronous(r), response.get()));
      EXPECT_EQ(response->getReturnCode(), kOk);
      // Only payloads with the flag at their top level are checked here.
      if constexpr (requires(T payload) { payload.alternateQuery; }) {
        EXPECT_EQ(response->get()->alternateQuery, alternate_);
      }
    });
    EXPECT_EQ(log.calls(), expected);
  }
}

TEST_F(RixTest, VariablesWrittenByOnlineIdAreReadByAccountId) {
  inputs_ = {{5, 1}, {7, 2}, {-9, 3}};
  // Slot 4 was never written and reads as 0. The answers follow the order of this list, not the
  // order of the slots.
  slotIds_ = {3, 4, 1, 2};
  const Set set = with(valid<Set>(), &Set::target, byName("bob"), &Set::numVariables, 3);
  ASSERT_EQ(resultOf(rixSetVariables, set), kOk);
  ASSERT_EQ(rixGetVariables(with(valid<Get>(), &Get::numSlots, 4), &variables_), kOk);
  EXPECT_THAT(valuesOf(*variables_.get()), ElementsAre(-9, 0, 5, 7));
  // The author is the user who wrote the value, not bob, who owns it.
  EXPECT_STREQ(variables_.get()->variables[0].author.text, "alice");

  usesOnlineIds_ = true;
  ASSERT_EQ(rixGetUsersVariable(valid<UsersVariable>(), &variables_), kOk);
  // carol has no value but still takes up an entry, ahead of bob's 5.
  EXPECT_THAT(valuesOf(*variables_.get()), ElementsAre(0, 5));
  // Adds to the 5 in bob's slot 1, so the answer is the sum, 35.
  ASSERT_EQ(rixAddToAndGetVariable(with(valid<Add>(), &Add::value, 30), &variables_), kOk);
  EXPECT_THAT(valuesOf(*variables_.get()), ElementsAre(35));
}

TEST_F(RixTest, OperatorsKeepTheirMeaningUnderTheLibrarysNumbers) {
  // The game's numbers for these two are the other way round, 3 for greater and 5 for less, so
  // passing a number on unconverted would reverse the comparison.
  static_assert(title_storage::Operator{5} == title_storage::Operator::kGreater);
  static_assert(title_storage::Operator{3} == title_storage::Operator::kLess);
  // Whether a stored 10 gives way when the comparand is 9, 10 and 11.
  const char* const outcomes[] = {"-x-", "x-x", "x--", "xx-", "--x", "-xx"};
  for (uint32_t number = 1; number <= 6; ++number) {
    std::string outcome;
    for (const uint64_t comparand : {9, 10, 11}) {
      // The value is put back each time, since the previous attempt may have left 77.
      store(1002, 10);
      const Try request = with(valid<Try>(), &Try::compareOperator, number, &Try::value, 77,
                               &Try::optionalValue3, comparand);
      ASSERT_EQ(rixTryAndSetVariable(request, &variables_), kOk);
      outcome += variables_.get()->variables[0].value == 77 ? 'x' : '-';
    }
    EXPECT_EQ(outcome, outcomes[number - 1]) << number;
  }
  // Zero is refused before a context is created. Seven gets as far as the handler, which refuses
  // it after one has been created.
  for (const auto& [number, numContexts] : {std::pair(0, 0U), std::pair(7, 1U)}) {
    const host::CallLog log("title_storage::createUserStorageContext");
    EXPECT_EQ(resultOf(rixTryAndSetVariable, with(valid<Try>(), &Try::compareOperator, number)),
              kIncorrectArguments);
    EXPECT_EQ(log.calls().size(), numContexts);
  }
}

TEST_F(RixTest, OptionalValuesAreConditionsOnTheLastChange) {
  uint64_t stamp = 0;  // of the variable; the data's is the next
  // `offset` is 1 for data because store writes the data straight after the variable, which gives
  // it the next stamp.
  const auto expectConditions = [&]<class R>(auto entry, const R& request, uint64_t offset) {
    store(1002, 0);
    ASSERT_EQ(rixGetVariables(valid<Get>(), &variables_), kOk);
    stamp = variables_.get()->variables[0].stamp + offset;
    // The first value is checked against the stamp of the last change and the second against the
    // account that made it. Zero sets no condition.
    const auto attempt = [&](uint64_t first, uint64_t second) {
      return resultOf(entry, with(request, &R::optionalValue1, first, &R::optionalValue2, second));
    };
    // The two refused attempts change nothing, so the stamp still fits in the third, where 1001 is
    // also the right author.
    EXPECT_EQ(attempt(stamp + 1, 0), kErrorConditionNotMet);
    EXPECT_EQ(attempt(0, 1002), kErrorConditionNotMet);
    EXPECT_EQ(attempt(stamp, 1001), kOk);
  };
  expectConditions(rixAddToAndGetVariable, valid<Add>(), 0);
  expectConditions(rixTryAndSetVariable, valid<Try>(), 0);
  expectConditions(rixSetData, valid<SetData>(), 1);
}

TEST_F(RixTest, OnlyTheUsersQueryKeepsItsListAfterAFailure) {
  alternate_ = true;
  // The trailing wildcard makes the fault hit whichever form of the call is selected.
  const auto sizeAfterFailure = [&](const char* call, auto entry, const auto& request) {
    const host::CallFault fault(std::string("title_storage::") + call + "*", kInjectedError);
    EXPECT_EQ(entry(request, &variables_), kInjectedError);
    return std::pair(valuesOf(*variables_.get()).size(), variables_.get()->alternateQuery);
  };
  const std::pair<size_t, bool> reset(0, false);
  EXPECT_EQ(sizeAfterFailure("get", rixGetVariables, valid<Get>()), reset);
  EXPECT_EQ(sizeAfterFailure("add", rixAddToAndGetVariable, valid<Add>()), reset);
  EXPECT_EQ(sizeAfterFailure("try", rixTryAndSetVariable, valid<Try>()), reset);
  // The list keeps the two entries allocated for carol and bob, and the flag stays set.
  EXPECT_EQ(sizeAfterFailure("get", rixGetUsersVariable, valid<UsersVariable>()),
            std::pair(size_t{2}, true));
}

TEST_F(RixTest, FriendsVariablesAreAsManyAsWereFound) {
  alternate_ = true;
  Response<RixFriendsVariables> response;
  const RixFriendsVariables& found = *response.get();
  const auto read = [&](auto... fields) {
    EXPECT_EQ(rixGetFriendsVariable(with(valid<FriendsVariable>(), fields...), &response), kOk);
    return valuesOf(found.variables);
  };
  // Finding nothing is a success with an empty list.
  EXPECT_THAT(read(), ElementsAre());
  store(1001, 20);
  store(1002, 10);
  store(1003, 99);  // no friend
  store(1004, 30);
  // The caller's own 20 is among the results, and the highest value comes first.
  EXPECT_THAT(read(), ElementsAre(30, 20, 10));
  // The order of writing decides here: 1001, then 1002, then 1004.
  EXPECT_THAT(read(&FriendsVariable::queryMode, SortOrder::kOldestFirst), ElementsAre(20, 10, 30));
  // With a flag of 0 the caller's own value is left out.
  EXPECT_THAT(read(&FriendsVariable::queryFlag, 0), ElementsAre(30, 10));
  // Of 30, 20, 10 the option passes over one entry and the limit takes one, which leaves 20.
  // optionResult still counts all three.
  EXPECT_THAT(read(&FriendsVariable::limit, 1, &FriendsVariable::optionValue, 1), ElementsAre(20));
  EXPECT_EQ(std::tuple(found.optionResult, found.variables.alternateQuery), std::tuple(3U, true));

  // When a copy cannot allocate its list, it comes out with its other fields reset as well.
  const host::CallFault fault(kGameAllocate, kInjectedError);
  EXPECT_EQ(RixFriendsVariables(found).optionResult, 0U);
}

TEST_F(RixTest, DataWrittenByOnlineIdIsReadByAccountId) {
  // 384 is the largest info size. Marking the last byte shows that the whole block makes the round
  // trip.
  SetData write = with(valid<SetData>(), &SetData::target, byName("bob"), &SetData::infoSize, 384);
  write.info[383] = 42;
  // The error is the library's own and not kIncorrectArguments, so it is the library that enforces
  // this limit.
  EXPECT_EQ(resultOf(rixSetData, with(write, &SetData::infoSize, 385)),
            title_storage::kErrorInvalidArgument);
  ASSERT_EQ(resultOf(rixSetData, write), kOk);

  const RixData& data = *data_.get();
  ASSERT_EQ(rixGetData(valid<GetData>(), &data_), kOk);
  EXPECT_EQ(textOfBytes(data.data), "saved");
  EXPECT_EQ(std::tuple(data.status.plain.infoSize, data.status.plain.info[383]),
            std::tuple(384U, 42));
  EXPECT_STREQ(data.status.plain.secondUser.onlineId, "alice");

  alternate_ = true;
  // The flag says that data exists although none was fetched.
  ASSERT_EQ(rixGetData(with(valid<GetData>(), &GetData::statusOnly, true), &data_), kOk);
  EXPECT_EQ(std::tuple(data.dataSize(), data.status.raw.statusFlag), std::tuple(0U, true));
  {
    // The fault hits the second matching call. The status from the first read is therefore kept,
    // while alternateQuery is back to false.
    const host::CallFault secondRead("title_storage::getData*", kInjectedError, 2);
    EXPECT_EQ(rixGetData(valid<GetData>(), &data_), kInjectedError);
    EXPECT_EQ(std::tuple(data.alternateQuery, data.status.raw.secondAccountId),
              std::tuple(false, 1001U));
    const host::CallFault copy(kGameAllocate, kInjectedError);
    EXPECT_EQ(RixData(data).status.raw.secondAccountId, 0U);
  }
  ASSERT_EQ(resultOf(rixDeleteData, valid<Delete>()), kOk);
  // Reading a deleted slot succeeds, with no data and the flag cleared.
  ASSERT_EQ(rixGetData(valid<GetData>(), &data_), kOk);
  EXPECT_EQ(std::tuple(data.dataSize(), data.status.raw.statusFlag, data.alternateQuery),
            std::tuple(0U, false, true));
}

TEST_F(RixTest, StatusListsHoldWhatWasFoundInTheFormAskedFor) {
  Response<RixFriendsDataStatuses> friends;
  const RixDataStatuses& found = friends.get()->statuses;
  alternate_ = true;
  ASSERT_EQ(rixGetFriendsDataStatus(valid<FriendsStatus>(), &friends), kOk);
  EXPECT_EQ(std::tuple(found.numStatuses(), found.alternateQuery), std::tuple(0U, true));

  store(1002, 0);
  store(1004, 0);
  ASSERT_EQ(rixGetFriendsDataStatus(valid<FriendsStatus>(), &friends), kOk);
  ASSERT_EQ(std::tuple(found.rawStatuses.size(), friends.get()->optionResult), std::tuple(2U, 2U));
  // dave's data was stored last and comes first.
  EXPECT_STREQ(found.rawStatuses[0].firstUserBlock.onlineId.text, "dave");

  alternate_ = false;
  Response<RixDataStatuses> users;
  ASSERT_EQ(rixGetUsersDataStatus(valid<UsersStatus>(), &users), kOk);
  // carol has no data and gets no entry, unlike in the variables query, which holds one for each
  // user asked about.
  ASSERT_EQ(users.get()->statuses.size(), 1U);
  EXPECT_EQ(users.get()->statuses[0].firstUser.accountId, 1002U);

  const host::CallFault fault(kGameAllocate, kInjectedError);
  const RixFriendsDataStatuses copy = *friends.get();
  EXPECT_EQ(std::tuple(copy.optionResult, copy.statuses.alternateQuery), std::tuple(0U, false));
}

TEST(StatusConversion, TakesEachFieldFromItsBytes) {
  // std::bit_cast compiles only if the sizes match, so this also fixes the size of the library's
  // record at 528 bytes.
  std::array<uint8_t, 528> bytes;
  for (size_t index = 0; index < bytes.size(); ++index) {
    // The pattern repeats after 251 bytes and not 256, so a field read from 256 bytes too far does
    // not match: byte 0 holds 0, byte 256 holds 5.
    bytes[index] = static_cast<uint8_t>(index % 251);
  }
  // Only the second byte of this field is set, so a flag taken from its first byte alone would
  // come out false.
  std::memcpy(&bytes[36], "\0\2\0\0", 4);
  // Both bounds are inclusive and the size is compared too: 40 to 47 demands a field of 8 bytes.
  const auto isFrom = [&](const auto& field, size_t first, size_t last) {
    return sizeof(field) == last - first + 1 &&
           std::memcmp(&field, &bytes[first], sizeof(field)) == 0;
  };
  const auto convert = [&](auto& status) {
    convertStatus(std::bit_cast<title_storage::DataStatus>(bytes), status);
    EXPECT_TRUE(isFrom(status.statusStamp, 40, 47));
    EXPECT_TRUE(isFrom(status.infoSize, 104, 111));
    EXPECT_TRUE(isFrom(status.info, 112, 495));
    EXPECT_TRUE(status.statusFlag);
  };
  RixDataStatus plain;
  convert(plain);
  EXPECT_TRUE(isFrom(plain.firstUser.accountId, 496, 503));
  // The name takes 17 bytes and the reserved part the 3 after it.
  EXPECT_TRUE(isFrom(plain.firstUser.onlineId, 0, 16) && isFrom(plain.firstUser.reserved, 17, 19));
  EXPECT_TRUE(isFrom(plain.secondUser.accountId, 504, 511));
  EXPECT_TRUE(isFrom(plain.secondUser.onlineId, 48, 64));

  RixRawDataStatus raw = {};
  convert(raw);
  EXPECT_TRUE(isFrom(raw.firstAccountId, 496, 503) && isFrom(raw.secondAccountId, 504, 511));
  // The raw form takes all 36 bytes of each user block, where the plain one takes 20.
  EXPECT_TRUE(isFrom(raw.firstUserBlock, 0, 35) && isFrom(raw.secondUserBlock, 48, 83));
}

TEST_F(RixTest, AnAbortEndsTheLibraryCall) {
  EXPECT_EQ(abortDuring("title_storage::getData*", rixGetData, valid<GetData>(), data_),
            title_storage::kErrorAborted);
}

TEST_F(RixTest, EveryFailureIsClean) {
  // The helper is wrapped in a lambda because a function template cannot itself be passed as the
  // visitor.
  forEachRequest(
      [](auto entry, const auto& request) { expectEveryFailureIsClean(entry, request); });
}

}  // namespace
}  // namespace qev::toolkit::zul::test

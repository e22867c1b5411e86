// Responses, payloads and their owned members, and base64.
#include <cstring>
#include <string>

#include "core/base64.h"
#include "core/memory_manager.h"
#include "core/tests/scripted_service.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int32_t kLocked = QEV_TOOLKIT_ZUL_V2_ERROR_LOCKED_RESPONSE;
constexpr int32_t kNotAllowed = QEV_TOOLKIT_ZUL_V2_ERROR_MODIFICATION_NOT_ALLOWED;

std::vector<int32_t> valuesOf(const Response<Numbers>& response) {
  return {response.get()->values.begin(), response.get()->values.end()};
}

int32_t failWithEverythingFilled(Numbers& payload, RequestMessage& message) {
  const int32_t values[] = {4, 5};
  EXPECT_EQ(payload.values.assign(values, 2), kOk);
  payload.total = 9;
  auto* error = new (GameHeap::allocate(sizeof(ServerError))) ServerError{"busy", 7, 429};
  EXPECT_EQ(message.response->setServerError(error), kOk);
  return kInjectedError;
}

using ResponseTest = CoreTest;

TEST_F(ResponseTest, GoesThroughItsStates) {
  EXPECT_EQ(response_.getState(), ResponseState::kConstructed);
  EXPECT_EQ(response_.getReturnCode(), kOk);
  EXPECT_EQ(response_.get()->total, -1);

  ASSERT_EQ(run(failWithEverythingFilled), kInjectedError);
  EXPECT_EQ(response_.getState(), ResponseState::kCompleted);
  EXPECT_THAT(valuesOf(response_), ElementsAre(4, 5));
  EXPECT_STREQ(response_.getServerError()->body, "busy");
  EXPECT_EQ(response_.getForWorker(), nullptr);
  EXPECT_EQ(response_.setReturnCode(1), kNotAllowed);

  EXPECT_EQ(response_.reset(), kOk);
  EXPECT_EQ(response_.getState(), ResponseState::kReset);
  EXPECT_EQ(response_.getReturnCode(), kOk);
  EXPECT_EQ(response_.getServerError(), nullptr);
  EXPECT_EQ(response_.get()->total, -1);
  EXPECT_EQ(liveGameBlocks(), 0U);

  // A request starts from a clean response, and may end with a positive code.
  ASSERT_EQ(run(failWithEverythingFilled), kInjectedError);
  EXPECT_EQ(run([](Numbers&, RequestMessage&) { return 10; }), 10);
  EXPECT_EQ(liveGameBlocks(), 0U);
}

TEST_F(ResponseTest, IsClosedToTheGameWhileLocked) {
  ASSERT_EQ(run(failWithEverythingFilled), kInjectedError);
  const int32_t requestId = blockMainThread();
  Response<Numbers>& locked = lastResponse();

  EXPECT_EQ(locked.get(), nullptr);
  EXPECT_EQ(locked.getReturnCode(), kLocked);
  EXPECT_EQ(locked.reset(), kLocked);
  EXPECT_EQ(locked.setLocked(false), kNotAllowed);
  EXPECT_EQ(locked.ResponseBase::setReturnCode(1), kNotAllowed);
  EXPECT_EQ(locked.setServerError(nullptr), kNotAllowed);
  EXPECT_EQ(locked.copyFrom(response_), kLocked);
  EXPECT_EQ(response_.copyFrom(locked), kLocked);
  // The header alone refuses the same way.
  locked.ResponseBase::reset();
  EXPECT_EQ(locked.getState(), ResponseState::kLocked);
  EXPECT_EQ(locked.ResponseBase::copyFrom(response_), kLocked);
  EXPECT_EQ(response_.ResponseBase::copyFrom(locked), kLocked);
  EXPECT_EQ(response_.getState(), ResponseState::kCompleted);
  EXPECT_THAT(valuesOf(response_), ElementsAre(4, 5));

  releaseMainThread();
  events_.waitForEnd(requestId);
  EXPECT_EQ(locked.getReturnCode(), kOk);
}

TEST_F(ResponseTest, CopiesAreDeep) {
  ASSERT_EQ(run(failWithEverythingFilled), kInjectedError);
  Response<Numbers> copy;
  ASSERT_EQ(copy.copyFrom(response_), kOk);
  ASSERT_EQ(copy.copyFrom(copy), kOk);
  ASSERT_EQ(copy.ResponseBase::copyFrom(copy), kOk);
  EXPECT_NE(copy.getServerError(), nullptr) << "a copy onto itself keeps what it copies";
  {
    Response<Numbers> starved;
    const host::CallFault noServerError(kGameAllocate, kInjectedError, 1);
    EXPECT_EQ(starved.copyFrom(response_), kFailedToAllocate);
    EXPECT_EQ(starved.getState(), ResponseState::kReset);
    EXPECT_EQ(starved.get()->total, -1);

    const host::CallFault noArray(kGameAllocate, kInjectedError, 2);
    EXPECT_EQ(starved.copyFrom(response_), kOk);
    EXPECT_THAT(valuesOf(starved), IsEmpty());
    EXPECT_EQ(starved.get()->total, 9);
  }
  response_.reset();
  EXPECT_EQ(copy.getState(), ResponseState::kCompleted);
  EXPECT_EQ(copy.getReturnCode(), kInjectedError);
  EXPECT_EQ(copy.getServerError()->retryAfter, 7U);
  EXPECT_THAT(valuesOf(copy), ElementsAre(4, 5));
}

TEST_F(ResponseTest, OpaqueDataUsesTheGamesFunctions) {
  Response<OpaqueData> source;
  OpaqueData& data = *source.get();
  EXPECT_FALSE(data.valid);
  EXPECT_EQ(source.setReturnCode(3), kOk);
  data.valid = true;
  data.value = std::strcpy(static_cast<char*>(GameHeap::allocate(4)), "abc");
  data.release = [](void* value) { GameHeap::deallocate(value, 4); };
  data.clone = [](void* from, void** to) { *to = std::memcpy(GameHeap::allocate(4), from, 4); };

  Response<OpaqueData> copy;
  ASSERT_EQ(copy.copyFrom(source), kOk);
  source.reset();
  EXPECT_FALSE(data.valid);
  EXPECT_EQ(data.value, nullptr);
  EXPECT_TRUE(copy.get()->valid);
  EXPECT_STREQ(static_cast<char*>(copy.get()->value), "abc");
  EXPECT_EQ(copy.getReturnCode(), 3);
}

struct Tree : Payload<Tree> {
  OwnedText name;
  OwnedRecord<UserIdentity> owner;
  OwnedArray<Tree> branches;
  int32_t depth = 1;

  bool isWholeCopyOf(const Tree& source) const { return branches.size() == source.branches.size(); }
};

using OwnedTest = CoreTest;

TEST_F(OwnedTest, NestedMembersAreCopiedMovedAndReset) {
  Tree tree;
  ASSERT_EQ(tree.branches.allocate(3), kOk);
  ASSERT_EQ(tree.branches[1].name.assign(std::string_view("leaf and more", 4)), kOk);
  ASSERT_EQ(tree.branches[1].owner.allocate(), kOk);
  ASSERT_EQ(tree.branches[2].name.assign(""), kOk);
  tree.branches[1].owner->accountId = 7;
  tree.depth = 2;

  Tree copy = tree;
  copy.copyFrom(copy);
  const Tree moved = std::move(tree);
  EXPECT_EQ(liveGameBlocks(), 8U);
  EXPECT_EQ(copy.branches[0].name.get(), nullptr);
  EXPECT_STREQ(copy.branches[1].name.get(), "leaf");
  EXPECT_STREQ(copy.branches[2].name.get(), "");
  EXPECT_EQ(copy.branches[1].owner->accountId, 7U);

  copy.branches.truncate(1);
  EXPECT_EQ(liveGameBlocks(), 5U);
  copy.reset();
  EXPECT_EQ(liveGameBlocks(), 4U);
  EXPECT_EQ(copy.depth, 1);
  EXPECT_TRUE(copy.isLocked());
}

TEST_F(OwnedTest, AnEmptyOrOverflowingCountAllocatesNothing) {
  const host::CallLog allocations(kGameAllocate);
  OwnedArray<uint64_t> array;
  EXPECT_EQ(array.allocate(0), kOk);
  EXPECT_EQ(array.allocate((uint64_t{1} << 61) + 1), kFailedToAllocate);  // 8 bytes, if it wrapped
  EXPECT_EQ(array.data(), nullptr);
  EXPECT_EQ(array.size(), 0U);
  EXPECT_THAT(allocations.calls(), IsEmpty());
}

TEST_F(OwnedTest, AnAllOrNothingCopyIsWholeOrReset) {
  struct WholeTree : AllOrNothing<Tree> {};
  WholeTree source;
  ASSERT_EQ(source.branches.allocate(1), kOk);
  source.depth = 2;
  WholeTree assigned = source;
  EXPECT_EQ(assigned.depth, 2);

  const host::CallFault fault(kGameAllocate, kInjectedError, host::kEveryCall);
  assigned.copyFrom(source);
  EXPECT_EQ(assigned.depth, 1);
  EXPECT_EQ(WholeTree(source).depth, 1);
}

TEST_F(OwnedTest, ANotificationsResetKeepsItsHeader) {
  UserStateChange change;
  EXPECT_EQ(change.userId, kUser);
  change.serviceLabel = 5;
  change.userId = 7;
  change.loggedOut = UserStateChange::LoggedOut::kYes;
  change.reset();
  EXPECT_EQ(UserStateChange(change).serviceLabel, 5U);
  EXPECT_EQ(change.userId, kUser);
  EXPECT_EQ(change.loggedOut, UserStateChange::LoggedOut::kUnknown);
}

using Base64Test = CoreTest;

// The bytes, and the size of the block they came in. The text is copied without a terminator, so
// that the address sanitizer sees a read on either side of it.
std::pair<std::string, int32_t> decode(std::string_view text) {
  const auto exact = std::make_unique<char[]>(text.size());
  text.copy(exact.get(), text.size());
  uint8_t* bytes = nullptr;
  int32_t size = 0;
  const int32_t count = base64Decode(exact.get(), static_cast<int32_t>(text.size()), &bytes, &size);
  const PoolBlock<uint8_t> block(bytes);
  EXPECT_THAT(std::vector(bytes + count, bytes + size), ::testing::Each(0));
  return {std::string(bytes, bytes + count), size};
}

TEST_F(Base64Test, MatchesTheVectorsOfRfc4648) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\x14\xfb\x9c\x03\xd9\x7e", "FPucA9l+"},
      {"\xff\xff\xf3", "///z"},
  };
  for (const auto& [bytes, text] : vectors) {
    char* encoded = nullptr;
    int32_t size = 0;
    const int32_t length = base64Encode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        static_cast<int32_t>(bytes.size()), &encoded, &size);
    const PoolBlock<char> block(encoded);
    EXPECT_EQ(encoded, text);
    EXPECT_EQ(length, static_cast<int32_t>(text.size()));
    EXPECT_EQ(size, length + 1);
    EXPECT_THAT(decode(text), ::testing::Pair(bytes, bytes.size() + 1));
  }
}

TEST_F(Base64Test, DecodingSkipsWhatIsNotInTheAlphabet) {
  EXPECT_EQ(decode("Zm9v\r\nYm\x80{*Fy").first, "foobar");
  EXPECT_EQ(decode("YWI").first, "ab");
  EXPECT_EQ(decode("YWJjY").first, "abc");
  EXPECT_EQ(decode("=").first, "");

  const host::CallFault fault(kPoolAllocate, kInjectedError);
  uint8_t* bytes = nullptr;
  int32_t size = 0;
  EXPECT_EQ(base64Decode("YWJj", 4, &bytes, &size), kFailedToAllocate);
}

}  // namespace
}  // namespace qev::toolkit::zul::test

#include "services/common/reply_reader.h"

#include <algorithm>

#include "core/base64.h"
#include "core/memory_manager.h"

namespace qev::toolkit::zul {
namespace {

// Shows the decoded bytes to `take`, unless the text is empty.
template <class Take>
int32_t decodeBase64(const Json::Value& value, Take take) {
  const std::string_view text = stringOf(value);
  if (text.empty()) {
    return kOk;
  }
  uint8_t* block = nullptr;
  int32_t blockSize = 0;
  const int32_t count =
      base64Decode(text.data(), static_cast<int32_t>(text.size()), &block, &blockSize);
  RETURN_IF_FAILED(count);
  const PoolBlock<uint8_t> decoded(block);
  const std::span<const uint8_t> bytes(decoded.get(), count);
  return resultOf(take, bytes);
}

}  // namespace

void readIdentity(UserIdentity& user, const Json::Value& object) {
  user.accountId = accountIdOf(object["accountId"]);
  readText(user.onlineId, object["onlineId"]);
}

int32_t readBase64(std::span<uint8_t> field, uint64_t& size, const Json::Value& value) {
  size = 0;
  return decodeBase64(value, [&](std::span<const uint8_t> bytes) {
    size = std::min(bytes.size(), field.size());
    std::copy_n(bytes.begin(), size, field.begin());
  });
}

int32_t readOwnedBase64(OwnedArray<uint8_t>& field, const Json::Value& value) {
  field.reset();
  return decodeBase64(value, [&](std::span<const uint8_t> bytes) {
    return field.assign(bytes.data(), bytes.size());
  });
}

}  // namespace qev::toolkit::zul

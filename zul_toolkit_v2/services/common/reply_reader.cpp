#include "services/common/reply_reader.h"

#include <algorithm>

#include "core/base64.h"
#include "core/memory_manager.h"

namespace qev::toolkit::zul {

void readIdentity(UserIdentity& user, const Json::Value& object) {
  user.accountId = accountIdOf(object["accountId"]);
  readText(user.onlineId, object["onlineId"]);
}

int32_t readBase64(std::span<uint8_t> field, uint64_t& size, const Json::Value& value) {
  size = 0;
  const std::string_view text = stringOf(value);
  if (text.empty()) {
    return kOk;
  }
  uint8_t* bytes = nullptr;
  int32_t blockSize = 0;
  const int32_t count =
      base64Decode(text.data(), static_cast<int32_t>(text.size()), &bytes, &blockSize);
  RETURN_IF_FAILED(count);
  const PoolBlock<uint8_t> decoded(bytes);
  size = std::min<uint64_t>(count, field.size());
  std::copy_n(decoded.get(), size, field.begin());
  return kOk;
}

}  // namespace qev::toolkit::zul

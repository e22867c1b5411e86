#include "fuzz/reply_fuzzer.h"
#include "qev/toolkit/zul_utils.h"

namespace qev::toolkit::zul::fuzz {
namespace {

[[maybe_unused]] const bool added[] = {
    addRequest(zulUtilsGetAccountIdByOnlineId, [](auto& request) { request.onlineId[0] = 'b'; }),
    addRequest(zulUtilsGetOnlineIdByAccountId, [](auto& request) { request.accountId = 7; }),
};

}  // namespace
}  // namespace qev::toolkit::zul::fuzz

/*
 * Registers the two profile reads with the reply fuzzer, the first with one id and with two,
 * because the service parses those replies differently.
 */
#include <algorithm>

#include "fuzz/reply_fuzzer.h"
#include "qev/toolkit/user_profile.h"

namespace qev::toolkit::zul::fuzz {
namespace {

bool addRead(uint64_t numAccountIds) {
  return addRequest(userProfileGetZulProfiles, [numAccountIds](auto& request) {
    std::fill_n(request.accountIds, numAccountIds, 7);
    request.numAccountIds = numAccountIds;
  });
}

// Exists for its initialisers, which register the requests at program start.
[[maybe_unused]] const bool added[] = {
    addRead(1),
    addRead(2),
    addRequest(userProfileGetVerifiedAccountsForTitle),
};

}  // namespace
}  // namespace qev::toolkit::zul::fuzz

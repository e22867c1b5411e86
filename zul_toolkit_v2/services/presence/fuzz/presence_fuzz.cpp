#include "fuzz/reply_fuzzer.h"
#include "qev/toolkit/presence.h"

namespace qev::toolkit::zul::fuzz {
namespace {

bool addRead(bool inContext) {
  return addRequest(presenceGetPresence, [inContext](auto& request) {
    request.targetAccountId = 7;
    request.inContext = inContext;
  });
}

[[maybe_unused]] const bool added[] = {
    addRead(/*inContext=*/true),
    addRead(/*inContext=*/false),
    addRequest(presenceSetPresence, [](auto& request) { request.gameDataSize = 1; }),
    addRequest(presenceDeletePresence, [](auto& request) { request.deleteGameData = true; }),
};

}  // namespace
}  // namespace qev::toolkit::zul::fuzz

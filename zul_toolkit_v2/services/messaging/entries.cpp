#include "core/submit.h"
#include "qev/toolkit/messaging.h"

namespace qev::toolkit::zul {
namespace {

int32_t checkMessage(const MessagingSendInGameMessageRequest& r) {
  RETURN_IF_FAILED(require(r.dataSize != 0 && r.dataSize <= sizeof(r.data)));
  return require(r.recipientAccountId != 0 && r.recipientPlatform != online::Device::kNone);
}

}  // namespace

int32_t messagingSendInGameMessage(const MessagingSendInGameMessageRequest& request,
                                   Response<Empty>* response) {
  return submit(request, response, {.check = checkMessage, .priority = Priority::kUrgent});
}

}  // namespace qev::toolkit::zul

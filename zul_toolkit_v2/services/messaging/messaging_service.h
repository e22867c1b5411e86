#pragma once

#include <cstdint>

#include "core/service.h"

namespace qev::toolkit::zul {

class MessagingService final : public ServiceBase {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kMessaging;

  int32_t processRequest(RequestMessage* message) override;

  // A send cannot be called back.
  static int32_t abort(int64_t /*handle*/, RequestType) { return kOk; }
};

}  // namespace qev::toolkit::zul

#pragma once

#include <cstdint>

#include "core/service.h"

namespace qev::toolkit::zul {

// Each request is one Web API exchange, and nothing is kept between them.
class ActivityFeedService final : public ServiceBase {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kActivityFeed;

  int32_t processRequest(RequestMessage* message) override;
  static int32_t abort(int64_t handle, RequestType type);
};

}  // namespace qev::toolkit::zul

#pragma once

#include <cstdint>

#include "core/service.h"

namespace qev::toolkit::zul {

// Each request is one Web API exchange, and nothing is kept between them.
class SharedMediaService final : public ServiceBase {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kSharedMedia;

  int32_t processRequest(RequestMessage* message) override;
  static int32_t abort(int64_t handle, RequestType type);
};

}  // namespace qev::toolkit::zul

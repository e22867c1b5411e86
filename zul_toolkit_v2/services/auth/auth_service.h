#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/platform/auth.h"

namespace qev::toolkit::zul {

class AuthService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kAuth;

  AuthService() : ModuleService(auth::kModuleId) {}

  int32_t processRequest(RequestMessage* message) override;
  static int32_t abort(int64_t handle, RequestType type);
};

}  // namespace qev::toolkit::zul

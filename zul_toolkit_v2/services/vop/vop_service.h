#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/toolkit/vop.h"

namespace qev::toolkit::zul {

// The title's small storage.
class VopService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kVop;

  VopService() : ModuleService(title_storage::kModuleId) {}

  int32_t processRequest(RequestMessage* message) override;
  static int32_t abort(int64_t handle, RequestType type);
};

}  // namespace qev::toolkit::zul

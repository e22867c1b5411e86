#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/platform/online_utility.h"
#include "services/common/context_table.h"

namespace qev::toolkit::zul {

struct WordfilterContextSlot : ContextSlot {
  static constexpr bool kIsPerServiceLabel = false;
  static constexpr bool kSurvivesSignOut = false;

  int32_t open();
  void close();
};

class WordfilterService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kWordfilter;

  WordfilterService() : ModuleService(online_utility::kModuleId) {}

  int32_t processRequest(RequestMessage* message) override;
  int32_t terminate() override;
  int32_t onUserRemoved(int32_t userId, bool loggedOut) override;
  static int32_t abort(int64_t handle, RequestType type);

 private:
  ContextTable<WordfilterContextSlot> contexts_;
};

}  // namespace qev::toolkit::zul

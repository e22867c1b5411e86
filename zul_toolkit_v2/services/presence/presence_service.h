/*
 * Declares the service that sets, reads and deletes presence. Messages enter through
 * processRequest, while the handlers are static and the class adds no per-object data, so what a
 * request needs has to travel in a handler's arguments.
 */
#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/toolkit/presence.h"

namespace qev::toolkit::zul {

class PresenceService final : public ServiceBase {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kPresence;

  int32_t processRequest(RequestMessage* message) override;
  static int32_t abort(int64_t handle, RequestType type);

 private:
  static int32_t setPresence(const PresenceSetPresenceRequest& request, Empty& payload,
                             RequestMessage& message);
  static int32_t getPresence(const PresenceGetPresenceRequest& request, Presence& payload,
                             RequestMessage& message);
  static int32_t deletePresence(const PresenceDeletePresenceRequest& request, Empty& payload,
                                RequestMessage& message);
};

}  // namespace qev::toolkit::zul

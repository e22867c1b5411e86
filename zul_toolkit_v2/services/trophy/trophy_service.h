/*
 * Declares the trophy service and the per-context state it keeps between requests. The context
 * table holds the slots, and slot_ points to the one that belongs to the current request.
 * Registration sets a flag in that slot, which later requests check through requireRegistered.
 */
#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/toolkit/trophy.h"
#include "services/common/context_table.h"

namespace qev::toolkit::zul {

// A platform trophy context together with what the service must remember about it. The table uses
// open and close to create and destroy the context.
struct TrophyContextSlot : ContextSlot {
  // createContext takes the service label as well as the user, so one user has a separate context,
  // and a separate registration, for each label.
  static constexpr bool kIsPerServiceLabel = true;
  static constexpr bool kSurvivesSignOut = true;  // trophies can be earned offline

  // Belongs to this context alone; set once registerTrophyPack has succeeded on it.
  bool registered = false;

  int32_t open() { return trophy::createContext(&context, userId, serviceLabel, nullptr); }
  void close() const { trophy::destroyContext(context); }
};

class TrophyService final : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kTrophy;

  TrophyService() : ModuleService(trophy::kModuleId) {}

  int32_t processRequest(RequestMessage* message) override;
  int32_t terminate() override;
  int32_t onUserRemoved(int32_t userId, bool loggedOut) override;
  // Static, so it can't reach slot_ or contexts_: an abort works on the platform handle alone.
  static int32_t abort(int64_t handle, RequestType type);

 private:
  int32_t registerTrophyPack(const TrophyRegisterTrophyPackRequest& request, Empty& payload,
                             RequestMessage& message);
  int32_t unlock(const TrophyUnlockRequest& request, Empty& payload, RequestMessage& message);
  int32_t setScreenshot(const TrophySetScreenshotRequest& request, Empty& payload,
                        RequestMessage& message);
  int32_t displayTrophyListDialog(const TrophyDisplayTrophyListDialogRequest& request,
                                  Empty& payload, RequestMessage& message);

  // These reset their response only once they know that the context is registered.
  int32_t getUnlockedTrophies(const TrophyGetUnlockedTrophiesRequest& request,
                              Response<TrophyUnlockedTrophies>& response, RequestMessage& message);
  int32_t getTrophyPackSummary(const TrophyGetTrophyPackSummaryRequest& request,
                               Response<TrophyPackSummary>& response, RequestMessage& message);
  int32_t getTrophyPackGroup(const TrophyGetTrophyPackGroupRequest& request,
                             Response<TrophyPackGroup>& response, RequestMessage& message);
  int32_t getTrophyPackTrophy(const TrophyGetTrophyPackTrophyRequest& request,
                              Response<TrophyPackTrophy>& response, RequestMessage& message);

  // `id` is that of the group or the trophy; the pack has none.
  template <class T, class GetInfo, class GetIcon, class... Id>
  int32_t getDetails(Response<T>& response, RequestMessage& message, bool retrieveIcon,
                     GetInfo getInfo, GetIcon getIcon, Id... id);

  // Needs a slot_ that has been set, which processRequest ensures before it dispatches to a
  // handler.
  int32_t requireRegistered() const {
    return require(slot_->registered, trophy::kErrorNotRegistered);
  }

  ContextTable<TrophyContextSlot> contexts_;
  // Points into contexts_ and is not owned; setScreenshot relies on this when it compares
  // addresses.
  TrophyContextSlot* slot_ = nullptr;  // of the request being run
};

}  // namespace qev::toolkit::zul

/*
 * Carries out trophy requests by calling the platform's trophy library. processRequest first
 * acquires the context slot for the request and keeps it in slot_, which the handlers then use. A
 * context has to be registered through registerTrophyPack before it can unlock trophies, be
 * queried, show the list or receive a screenshot. Platform requests go through runWithHandle,
 * which creates a new handle for each of them. The three pack queries differ only in the library
 * functions and the id that they pass to getDetails.
 */
#include "services/trophy/trophy_service.h"

#include <algorithm>
#include <span>

#include "core/main.h"
#include "core/thread.h"
#include "qev/platform/system_service.h"
#include "services/common/platform_request.h"

namespace qev::toolkit::zul {
namespace {

// The system's status shows the list only some time after it was asked for.
constexpr uint32_t kListOpeningMicroseconds = 1'000'000;

// Runs `call` on a handle that lasts as long as the call.
template <class Call>
int32_t runWithHandle(RequestMessage& message, Call call) {
  // If no handle can be created, `call` never runs and there is nothing to destroy. Otherwise
  // destroyHandle is passed along with the handle, so callers must not destroy it themselves.
  int32_t handle = 0;
  RETURN_IF_FAILED(trophy::createHandle(&handle));
  return runPlatformRequest(message, handle, trophy::destroyHandle, call);
}

// A failed status query counts as closed, so the loop in displayTrophyListDialog ends on an error
// instead of waiting for a screen that it can't observe.
bool isSystemScreenOpen() {
  system_service::Status status = {};
  return system_service::getStatus(&status) == kOk &&
         (status.overlays & system_service::kSystemScreenOpen) != 0;
}

// `getIcon` takes a buffer, or null to ask for the size, and the address of the size.
template <class GetIcon>
int32_t readIcon(OwnedArray<uint8_t>& icon, GetIcon getIcon) {
  // The first call asks for the size alone and the second fills a buffer of that size. An icon of
  // size 0 is reported as an error rather than returned as an empty array.
  uint64_t size = 0;
  RETURN_IF_FAILED(getIcon(nullptr, &size));
  RETURN_IF_FAILED(require(size != 0, QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE));
  RETURN_IF_FAILED(icon.allocate(size));
  // `size` goes in as the capacity and comes back as the length in use, so the array is cut to it
  // before the result is returned.
  const int32_t result = getIcon(icon.data(), &size);
  icon.truncate(size);
  return result;
}

}  // namespace

// The order matters: handlers dereference slot_ without checking it, so dispatch may run only
// after acquire has succeeded. A request of another service type is refused before it can take up
// a slot.
int32_t TrophyService::processRequest(RequestMessage* message) {
  RETURN_IF_FAILED(require(message->request->getServiceType() == kServiceType));
  RETURN_IF_FAILED(contexts_.acquire(*message->request, slot_));
  return dispatch(*this, *message, &TrophyService::registerTrophyPack, &TrophyService::unlock,
                  &TrophyService::setScreenshot, &TrophyService::getUnlockedTrophies,
                  &TrophyService::displayTrophyListDialog, &TrophyService::getTrophyPackSummary,
                  &TrophyService::getTrophyPackGroup, &TrophyService::getTrophyPackTrophy);
}

// The contexts go first, because closing a slot calls into the trophy library, whose module is
// managed by the base class.
int32_t TrophyService::terminate() {
  contexts_.releaseAll();
  return ModuleService::terminate();
}

int32_t TrophyService::onUserRemoved(int32_t userId, bool loggedOut) {
  contexts_.onUserRemoved(userId, loggedOut);
  return kOk;
}

// The handler destroys the handle again, which does no harm: handles are never reused.
int32_t TrophyService::abort(int64_t handle, RequestType) {
  // The caller gets the result of the abort; that of the destruction is dropped.
  const int32_t result = trophy::abortHandle(static_cast<int32_t>(handle));
  trophy::destroyHandle(static_cast<int32_t>(handle));
  return result;
}

int32_t TrophyService::registerTrophyPack(const TrophyRegisterTrophyPackRequest&, Empty&,
                                          RequestMessage& message) {
  const int32_t result = runWithHandle(message, [&](int32_t handle) {
    return trophy::registerContext(slot_->context, handle, nullptr);
  });
  // Any code that isn't negative counts as success. A failed call leaves the flag as it was, so a
  // context that is already registered stays so when a repeated registration fails.
  if (result >= 0) {
    slot_->registered = true;
  }
  return result;
}

// One unlock can bring a second trophy with it. The platform reports that through an extra id,
// which is turned into the result code kSecondTrophyUnlocked.
int32_t TrophyService::unlock(const TrophyUnlockRequest& request, Empty&, RequestMessage& message) {
  RETURN_IF_FAILED(requireRegistered());
  // Set beforehand, so that a call that writes no id reads as "no second trophy".
  int32_t secondTrophyId = trophy::kNoTrophy;
  const int32_t result = runWithHandle(message, [&](int32_t handle) {
    return trophy::unlockTrophy(slot_->context, handle, request.trophyId, &secondTrophyId);
  });
  // Only a plain kOk is replaced; errors and other success codes reach the caller unchanged.
  return result == kOk && secondTrophyId != trophy::kNoTrophy ? kSecondTrophyUnlocked : result;
}

// Gives one screenshot to each pair of an addressed, registered context and a requested trophy id,
// in a single platform call.
int32_t TrophyService::setScreenshot(const TrophySetScreenshotRequest& request, Empty&,
                                     RequestMessage& message) {
  // Without assignToAllUsers the request's own slot is recognised by its address, so the slots
  // must be visited by reference and not copied.
  const auto isAddressed = [&](const TrophyContextSlot& slot) {
    return request.assignToAllUsers ? !slot.isFree() : &slot == slot_;
  };
  // This count includes slots that aren't registered, which makes the allocation an upper bound.
  // With 3 slots in use, 2 of them registered, and 2 trophy ids, there is room for 6 targets and 4
  // are filled.
  const uint64_t numContexts = std::ranges::count_if(contexts_.slots(), isAddressed);
  PoolArray<trophy::ScreenshotTarget> targets;
  RETURN_IF_FAILED(targets.allocate(numContexts * request.numTrophyIds));

  size_t numTargets = 0;
  for (const TrophyContextSlot& slot : contexts_.slots()) {
    if (isAddressed(slot) && slot.registered) {
      for (const int32_t trophyId : std::span(request.trophyIds, request.numTrophyIds)) {
        targets[numTargets++] = {slot.context, trophyId};
      }
    }
  }
  // This stands in for requireRegistered: when all users are addressed, one registered context is
  // enough, even if the request's own isn't registered.
  RETURN_IF_FAILED(require(numTargets != 0, trophy::kErrorNotRegistered));
  return runWithHandle(message, [&](int32_t handle) {
    return trophy::setScreenshot(handle, targets.data(), numTargets);
  });
}

int32_t TrophyService::getUnlockedTrophies(const TrophyGetUnlockedTrophiesRequest&,
                                           Response<TrophyUnlockedTrophies>& response,
                                           RequestMessage& message) {
  RETURN_IF_FAILED(requireRegistered());
  response.reset();
  trophy::TrophyFlags flags;
  // If the call leaves the count untouched, the limit in the loop below becomes kMaxTrophies and
  // the flags alone decide.
  uint32_t count = UINT32_MAX;
  const int32_t result = runWithHandle(message, [&](int32_t handle) {
    return trophy::getUnlockedTrophies(slot_->context, handle, &flags, &count);
  });
  RETURN_IF_FAILED(result);

  TrophyUnlockedTrophies& payload = *response.getForWorker();
  // Turns the flags into a packed list in ascending order. With a count of 5 and flags 0 and 3
  // set, trophyIds starts with 0, 3 and numTrophyIds is 2; with a count of 3, id 3 would be left
  // out.
  for (uint32_t id = 0; id < std::min<uint32_t>(count, trophy::kMaxTrophies); ++id) {
    if (flags.has(id)) {
      payload.trophyIds[payload.numTrophyIds++] = static_cast<int32_t>(id);
    }
  }
  return result;
}

// Returns only after the list has been closed again, so the request lasts as long as the player
// looks at it.
int32_t TrophyService::displayTrophyListDialog(const TrophyDisplayTrophyListDialogRequest&, Empty&,
                                               RequestMessage& message) {
  RETURN_IF_FAILED(requireRegistered());
  RETURN_IF_FAILED(runWithHandle(
      message, [&](int32_t handle) { return trophy::showTrophyList(slot_->context, handle); }));

  // Sent only once the platform has accepted the list. Nothing between here and notifyDialogClosed
  // returns early, so each opening is matched by a closing.
  Main::getInstance().notifyDialogOpened(&message);
  // Without this pause the first status query could still find no system screen, and the list
  // would be reported as closed before it appeared.
  Thread::sleepMicroseconds(kListOpeningMicroseconds);
  while (isSystemScreenOpen()) {
  }
  Main::getInstance().notifyDialogClosed(&message);
  return kTrophyListClosed;
}

// `id...` is empty for the pack and one value for a group or trophy, which lets the same two calls
// fit all three library signatures. The information and the icon are read under one handle.
template <class T, class GetInfo, class GetIcon, class... Id>
int32_t TrophyService::getDetails(Response<T>& response, RequestMessage& message, bool retrieveIcon,
                                  GetInfo getInfo, GetIcon getIcon, Id... id) {
  RETURN_IF_FAILED(requireRegistered());
  response.reset();
  T& payload = *response.getForWorker();
  return runWithHandle(message, [&](int32_t handle) {
    const int32_t result = getInfo(slot_->context, handle, id..., &payload.details, &payload.data);
    // A failure here skips the icon. If the icon is wanted, its result becomes that of the
    // request, so a failed icon fails the request although the details have been read.
    if (result < 0 || !retrieveIcon) {
      return result;
    }
    return readIcon(payload.icon, [&](void* buffer, uint64_t* size) {
      return getIcon(slot_->context, handle, id..., buffer, size);
    });
  });
}

int32_t TrophyService::getTrophyPackSummary(const TrophyGetTrophyPackSummaryRequest& request,
                                            Response<TrophyPackSummary>& response,
                                            RequestMessage& message) {
  return getDetails(response, message, request.retrieveIcon, trophy::getPackSummary,
                    trophy::getPackIcon);
}

int32_t TrophyService::getTrophyPackGroup(const TrophyGetTrophyPackGroupRequest& request,
                                          Response<TrophyPackGroup>& response,
                                          RequestMessage& message) {
  return getDetails(response, message, request.retrieveIcon, trophy::getGroupInfo,
                    trophy::getGroupIcon, request.groupId);
}

int32_t TrophyService::getTrophyPackTrophy(const TrophyGetTrophyPackTrophyRequest& request,
                                           Response<TrophyPackTrophy>& response,
                                           RequestMessage& message) {
  return getDetails(response, message, request.retrieveIcon, trophy::getTrophyInfo,
                    trophy::getTrophyIcon, request.trophyId);
}

}  // namespace qev::toolkit::zul

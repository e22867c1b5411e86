// The trophy library, and the system service's view of the trophy list.
#include "qev/platform/trophy.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <thread>

#include "local_users.h"
#include "qev/host/trophies.h"
#include "qev/platform/system_service.h"
#include "request_table.h"
#include "stand_in.h"

namespace qev::inline platform::trophy {
namespace {

struct Context {
  int32_t userId = 0;
  uint32_t serviceLabel = 0;
  bool registered = false;  // guarded by the lock of State
};

struct Library {
  host::HandleTable<Context> contexts{"trophy::context"};
  host::RequestTable<kErrorInvalidId, kErrorAborted> handles{"trophy::handle"};
};

Library& library() { return host::immortal<Library>(); }

struct State {
  std::map</*label*/ uint32_t, host::TrophyPack> packs;
  std::map<std::pair</*label*/ uint32_t, /*user*/ int32_t>, TrophyFlags> unlocked;
  std::optional<int32_t> bonusTrophyId;
  std::vector<host::ScreenshotMark> screenshotMarks;
  bool listIsOpen = false;
  bool listIsHeld = false;
};

// A pack as one user has it.
struct Collection {
  State& state;
  int32_t userId;
  const host::TrophyPack& pack;
  TrophyFlags& unlocked;

  int32_t size() const {
    return std::min(static_cast<int32_t>(pack.trophies.size()), kMaxTrophies);
  }
  bool has(int32_t trophyId) const { return trophyId >= 0 && trophyId < size(); }

  const host::TrophyLook* lookOfGroup(int32_t groupId) const {
    return pack.groups.contains(groupId) ? &pack.groups.at(groupId) : nullptr;
  }

  // Over one group, or over all of them. Returns the number of trophies.
  uint32_t measure(std::optional<int32_t> groupId, Progress& progress) const {
    uint32_t count = 0;
    progress = {};
    for (int32_t id = 0; id < size(); ++id) {
      if (!groupId || pack.trophies[id].groupId == *groupId) {
        ++count;
        progress.numUnlocked += unlocked.has(id) ? 1 : 0;
      }
    }
    progress.percentage = count != 0 ? 100 * progress.numUnlocked / count : 0;
    return count;
  }
};

template <typename Body>
int32_t runOnCollection(int32_t contextId, Body body) {
  const std::shared_ptr<Context> context = library().contexts.find(contextId);
  if (!context) {
    return kErrorInvalidId;
  }
  const auto state = host::lockState<State>();
  if (!context->registered) {
    return kErrorNotRegistered;
  }
  return body(Collection{*state, context->userId, state->packs[context->serviceLabel],
                         state->unlocked[{context->serviceLabel, context->userId}]});
}

template <typename Body>
int32_t run(std::string_view call, int32_t context, int32_t handle, bool hasValidArguments,
            Body body) {
  QEV_HOST_RETURN_IF_FAILED(library().handles.enter(call, handle));
  return hasValidArguments ? runOnCollection(context, body) : kErrorInvalidArgument;
}

template <typename... Records>
bool areSized(const Records*... records) {
  return ((records != nullptr && records->size == sizeof(Records)) && ...);
}

Texts textsOf(const host::TrophyLook& look) {
  Texts texts;
  look.name.copy(texts.name, sizeof(texts.name) - 1);
  look.description.copy(texts.description, sizeof(texts.description) - 1);
  return texts;
}

int32_t copyIcon(const host::TrophyLook* look, void* buffer, uint64_t& size) {
  if (look == nullptr) {
    return kErrorNotFound;
  }
  if (buffer != nullptr) {
    if (size < look->icon.size()) {
      return kErrorInvalidArgument;
    }
    look->icon.copy(static_cast<char*>(buffer), size);
  }
  size = look->icon.size();
  return 0;
}

}  // namespace

int32_t createContext(int32_t* context, int32_t userId, uint32_t serviceLabel, void* reserved) {
  QEV_HOST_ENTER("trophy::createContext");
  if (!sysmodule::isModuleLoaded(kModuleId)) {
    return sysmodule::kErrorNotLoaded;
  }
  if (context == nullptr || reserved != nullptr) {
    return kErrorInvalidArgument;
  }
  const std::optional<host::LocalUser> user = host::findUser(userId);
  if (!user || !user->loggedIn) {
    return kErrorUserNotFound;
  }
  *context = library().contexts.add(std::make_shared<Context>(Context{userId, serviceLabel}));
  return 0;
}

int32_t destroyContext(int32_t context) {
  QEV_HOST_ENTER_RELIABLE("trophy::destroyContext");
  return library().contexts.remove(context) ? 0 : kErrorInvalidId;
}

int32_t createHandle(int32_t* handle) {
  QEV_HOST_ENTER("trophy::createHandle");
  if (handle == nullptr) {
    return kErrorInvalidArgument;
  }
  *handle = library().handles.create();
  return 0;
}

int32_t destroyHandle(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("trophy::destroyHandle");
  return library().handles.destroy(handle);
}

int32_t abortHandle(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("trophy::abortHandle");
  return library().handles.abort(handle);
}

int32_t registerContext(int32_t contextId, int32_t handle, void* reserved) {
  QEV_HOST_RETURN_IF_FAILED(library().handles.enter("trophy::registerContext", handle));
  if (reserved != nullptr) {
    return kErrorInvalidArgument;
  }
  const std::shared_ptr<Context> context = library().contexts.find(contextId);
  if (!context) {
    return kErrorInvalidId;
  }
  const auto state = host::lockState<State>();
  context->registered = state->packs.contains(context->serviceLabel);
  return context->registered ? 0 : kErrorNotFound;
}

int32_t unlockTrophy(int32_t context, int32_t handle, int32_t trophyId, int32_t* secondTrophyId) {
  const bool isValid = secondTrophyId != nullptr;
  return run("trophy::unlockTrophy", context, handle, isValid, [&](const Collection& collection) {
    if (!collection.has(trophyId)) {
      return kErrorNotFound;
    }
    if (collection.unlocked.has(trophyId)) {
      return kErrorAlreadyUnlocked;
    }
    collection.unlocked.set(trophyId);
    const std::optional<int32_t> bonus = std::exchange(collection.state.bonusTrophyId, {});
    if (bonus && collection.has(*bonus)) {
      collection.unlocked.set(*bonus);
      *secondTrophyId = *bonus;
    }
    return 0;
  });
}

int32_t getUnlockedTrophies(int32_t context, int32_t handle, TrophyFlags* flags, uint32_t* count) {
  const auto report = [&](const Collection& collection) {
    *flags = collection.unlocked;
    *count = static_cast<uint32_t>(collection.pack.trophies.size());
    return 0;
  };
  return run("trophy::getUnlockedTrophies", context, handle, flags != nullptr && count != nullptr,
             report);
}

int32_t setScreenshot(int32_t handle, const ScreenshotTarget* targets, size_t count) {
  QEV_HOST_RETURN_IF_FAILED(library().handles.enter("trophy::setScreenshot", handle));
  if (targets == nullptr || count == 0) {
    return kErrorInvalidArgument;
  }
  for (const ScreenshotTarget& target : std::span(targets, count)) {
    QEV_HOST_RETURN_IF_FAILED(runOnCollection(target.context, [&](const Collection& collection) {
      if (!collection.has(target.trophyId)) {
        return kErrorNotFound;
      }
      collection.state.screenshotMarks.push_back({collection.userId, target.trophyId});
      return 0;
    }));
  }
  return 0;
}

int32_t showTrophyList(int32_t context, int32_t handle) {
  return run("trophy::showTrophyList", context, handle, true, [](const Collection& collection) {
    collection.state.listIsOpen = true;
    return 0;
  });
}

int32_t getPackSummary(int32_t context, int32_t handle, PackDetails* details, PackData* data) {
  const auto describe = [&](const Collection& collection) {
    details->numGroups = static_cast<uint32_t>(collection.pack.groups.size());
    details->numTrophies = collection.measure(std::nullopt, data->progress);
    details->texts = textsOf(collection.pack.look);
    return 0;
  };
  return run("trophy::getPackSummary", context, handle, areSized(details, data), describe);
}

int32_t getGroupInfo(int32_t context, int32_t handle, int32_t groupId, GroupDetails* details,
                     GroupData* data) {
  const auto describe = [&](const Collection& collection) {
    const host::TrophyLook* const look = collection.lookOfGroup(groupId);
    if (look == nullptr) {
      return kErrorNotFound;
    }
    details->groupId = groupId;
    details->numTrophies = collection.measure(groupId, data->progress);
    details->texts = textsOf(*look);
    data->groupId = groupId;
    return 0;
  };
  return run("trophy::getGroupInfo", context, handle, areSized(details, data), describe);
}

int32_t getTrophyInfo(int32_t context, int32_t handle, int32_t trophyId, TrophyDetails* details,
                      TrophyData* data) {
  const auto describe = [&](const Collection& collection) {
    if (!collection.has(trophyId)) {
      return kErrorNotFound;
    }
    details->trophyId = trophyId;
    details->groupId = collection.pack.trophies[trophyId].groupId;
    details->texts = textsOf(collection.pack.trophies[trophyId].look);
    data->trophyId = trophyId;
    data->isUnlocked = collection.unlocked.has(trophyId) ? 1 : 0;
    return 0;
  };
  return run("trophy::getTrophyInfo", context, handle, areSized(details, data), describe);
}

int32_t getPackIcon(int32_t context, int32_t handle, void* buffer, uint64_t* size) {
  const auto copy = [&](const Collection& collection) {
    return copyIcon(&collection.pack.look, buffer, *size);
  };
  return run("trophy::getPackIcon", context, handle, size != nullptr, copy);
}

int32_t getGroupIcon(int32_t context, int32_t handle, int32_t groupId, void* buffer,
                     uint64_t* size) {
  const auto copy = [&](const Collection& collection) {
    return copyIcon(collection.lookOfGroup(groupId), buffer, *size);
  };
  return run("trophy::getGroupIcon", context, handle, size != nullptr, copy);
}

int32_t getTrophyIcon(int32_t context, int32_t handle, int32_t trophyId, void* buffer,
                      uint64_t* size) {
  const auto copy = [&](const Collection& collection) {
    const bool exists = collection.has(trophyId);
    return copyIcon(exists ? &collection.pack.trophies[trophyId].look : nullptr, buffer, *size);
  };
  return run("trophy::getTrophyIcon", context, handle, size != nullptr, copy);
}

}  // namespace qev::inline platform::trophy

namespace qev::inline platform::system_service {

int32_t getStatus(Status* status) {
  std::this_thread::yield();  // callers poll without a pause
  QEV_HOST_ENTER("system_service::getStatus");
  if (status == nullptr) {
    return kErrorInvalidArgument;
  }
  const auto state = host::lockState<trophy::State>();
  status->overlays = state->listIsOpen ? kSystemScreenOpen : 0;
  state->listIsOpen = state->listIsOpen && state->listIsHeld;
  return 0;
}

}  // namespace qev::inline platform::system_service

namespace qev::host {

void setTrophyPack(uint32_t serviceLabel, TrophyPack pack) {
  lockState<trophy::State>()->packs[serviceLabel] = std::move(pack);
}

void setBonusTrophy(int32_t trophyId) { lockState<trophy::State>()->bonusTrophyId = trophyId; }

std::vector<ScreenshotMark> takeScreenshotMarks() {
  return std::exchange(lockState<trophy::State>()->screenshotMarks, {});
}

void holdTrophyList(bool held) { lockState<trophy::State>()->listIsHeld = held; }

}  // namespace qev::host

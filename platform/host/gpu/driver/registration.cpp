/*
 * Keeps one process-wide table of GPU resource owners and the resources registered under each.
 * Registering an owner issues the handle that its resource registrations and its removal must pass
 * back, and host code reads the table as a copy. Each entry point holds the same mutex while it
 * uses the map or the handle counter.
 */
#include <map>
#include <mutex>

#include "qev/host/gpu.h"
#include "qev/platform/gpu_registration.h"
#include "support/entry.h"
#include "support/immortal.h"

namespace qev {
namespace {

// Owners do not count as live handles: a library may keep one until the process ends.
struct Registry {
  std::mutex mutex;
  std::map<uint32_t, host::GpuResourceOwner> owners;
  // Owners and resources draw from this one counter: the first owner gets 2, a resource registered
  // next gets 3, the next owner 4.
  uint32_t nextHandle = 2;
};

Registry& registry() { return host::immortal<Registry>(); }

}  // namespace

int32_t gpu_registration::driverRegisterOwner(uint32_t* ownerOut, const char* name, uint32_t kind) {
  QEV_HOST_ENTER("gpu_registration::driverRegisterOwner");
  if (ownerOut == nullptr || name == nullptr) {
    return GPU_REGISTRATION_ERROR_INVALID_ARGUMENT;
  }
  const std::lock_guard lock(registry().mutex);
  *ownerOut = registry().nextHandle++;
  registry().owners[*ownerOut] = {*ownerOut, name, kind, {}};
  return 0;
}

int32_t gpu_registration::driverRegisterResource(uint32_t* resourceOut, uint32_t owner,
                                                 const void* address, uint64_t size,
                                                 const char* name, uint32_t kind, uint64_t) {
  QEV_HOST_ENTER("gpu_registration::driverRegisterResource");
  if (address == nullptr || name == nullptr) {
    return GPU_REGISTRATION_ERROR_INVALID_ARGUMENT;
  }
  const std::lock_guard lock(registry().mutex);
  const auto found = registry().owners.find(owner);
  if (found == registry().owners.end()) {
    return GPU_REGISTRATION_ERROR_UNKNOWN_OWNER;
  }
  // The resource's own handle is not kept with it, so it can leave the table only together with
  // its owner.
  found->second.resources.push_back({name, address, size, kind});
  if (resourceOut != nullptr) {
    *resourceOut = registry().nextHandle++;
  }
  return 0;
}

int32_t gpu_registration::driverUnregisterOwnerResources(uint32_t owner) {
  QEV_HOST_ENTER_RELIABLE("gpu_registration::driverUnregisterOwnerResources");
  const std::lock_guard lock(registry().mutex);
  // Erasing drops the owner along with its resources, so a second call with the same handle
  // returns the unknown-owner error.
  return registry().owners.erase(owner) != 0 ? 0 : GPU_REGISTRATION_ERROR_UNKNOWN_OWNER;
}

std::vector<host::GpuResourceOwner> host::registeredGpuOwners() {
  const std::lock_guard lock(registry().mutex);
  std::vector<GpuResourceOwner> owners;
  for (const auto& [handle, owner] : registry().owners) {
    owners.push_back(owner);
  }
  return owners;
}

}  // namespace qev

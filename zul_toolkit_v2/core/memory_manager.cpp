/*
 * Creates the net pool, the SSL, HTTP and web API contexts and two mapped pools, and records with
 * each step how to undo it. Initialization ends with everything in place or with nothing. The
 * static allocation functions then reach the pools or the game's allocator through the singleton's
 * state, which is why that state must not change while other threads allocate.
 */
#include "core/memory_manager.h"

#include "core/notification_manager.h"
#include "core/result.h"
#include "qev/platform/http.h"
#include "qev/platform/kernel.h"
#include "qev/platform/matching.h"
#include "qev/platform/net.h"
#include "qev/platform/online_manager.h"
#include "qev/platform/ssl.h"
#include "qev/platform/web_api.h"

namespace qev::toolkit::zul {
namespace {

constexpr uint64_t kMinNetPoolSize = 4 * MemoryPools::kKiB;
constexpr uint64_t kMinSslPoolSize = 32 * MemoryPools::kKiB;

// Zero passes this test but not isPoolSize, which suits a pool that may be left out.
bool isWholePages(uint64_t size) { return size % MemoryPools::kGranularity == 0; }
bool isPoolSize(uint64_t size) { return size != 0 && isWholePages(size); }

// The libraries that get these sizes take them as signed 32-bit numbers.
bool staysPositive(uint64_t size) { return static_cast<int32_t>(size) >= 0; }

// The net pool needs at least 4 KiB but no whole pages, while the SSL pool needs at least 32 KiB
// in whole pages. An empty in-game message pool is accepted when that option is off.
bool areValid(const MemoryPools& pools, const NotificationOptions& options) {
  const bool networkValid = isPoolSize(pools.httpPoolSize) && isPoolSize(pools.webApiPoolSize) &&
                            pools.netPoolSize >= kMinNetPoolSize &&
                            pools.sslPoolSize >= kMinSslPoolSize && isWholePages(pools.sslPoolSize);
  // The matching pools may be zero. A size of 0x80000000 would turn negative as a signed number
  // and is refused.
  const bool matchingValid =
      staysPositive(pools.matchingPoolSize) && staysPositive(pools.matchingSecondaryPoolSize);
  const bool messagesValid = staysPositive(pools.inGameMessagePoolSize) &&
                             isWholePages(pools.inGameMessagePoolSize) &&
                             (pools.inGameMessagePoolSize != 0 || !options.inGameMessages);
  return isPoolSize(pools.libraryPoolSize) && isPoolSize(pools.jsonPoolSize) && networkValid &&
         matchingValid && messagesValid;
}

// The matching library's module can be loaded while the library has no pools.
int32_t unlessNotInitialized(int32_t result) {
  return result == matching::kErrorNotInitialized ? kOk : result;
}

}  // namespace

// Maps the region and then builds the allocator inside it. If the second step fails, the region is
// unmapped here, because a failed create gets no undo. The pool still counts as absent then, since
// exists() looks at the mspace alone.
int32_t MemoryManager::Pool::create(const char* name, uint64_t size) {
  RETURN_IF_FAILED(kernel::mapMemory(&base_, size, kernel::kProtectionCpuReadWrite, name));
  size_ = size;
  mspace_ = libc::createMspace(name, base_, size);
  if (mspace_ == nullptr) {
    kernel::unmapMemory(base_, size);
    return kErrorMspaceNotCreated;
  }
  return kOk;
}

// The mspace lies inside the region, so it has to go before the mapping does. The members keep
// their old values until terminate replaces the whole state.
int32_t MemoryManager::Pool::destroy() {
  libc::destroyMspace(mspace_);
  return kernel::unmapMemory(base_, size_);
}

void* MemoryManager::Pool::allocate(size_t size) const {
  return exists() ? libc::mspaceAllocate(mspace_, size) : nullptr;
}

void MemoryManager::Pool::deallocate(void* block) const {
  if (exists()) {
    libc::mspaceFree(mspace_, block);
  }
}

int32_t MemoryManager::Pool::getStats(online::PoolStats* stats) const {
  libc::MspaceStats usage;
  RETURN_IF_FAILED(libc::getMspaceStats(mspace_, &usage));
  *stats = {size_, usage.peakBytesInUse, usage.bytesInUse};
  return kOk;
}

MemoryManager& MemoryManager::getInstance() {
  static MemoryManager instance;
  return instance;
}

int32_t MemoryManager::initialize(const MemoryPools& pools, const ExternalAllocator& allocator,
                                  const NotificationOptions& options) {
  // The library pool stands for the whole manager here: a failed initialize leaves no pool behind,
  // and a successful one leaves both.
  RETURN_IF_FAILED(require(!state_.library.exists(), kErrorMemoryAlreadyInitialized));
  RETURN_IF_FAILED(require(areValid(pools, options), QEV_TOOLKIT_ZUL_V2_ERROR_MEM_POOLS_INCORRECT));
  RETURN_IF_FAILED(require(allocator.allocate != nullptr && allocator.deallocate != nullptr,
                           QEV_TOOLKIT_ZUL_V2_ERROR_EXT_ALLOCATOR_INCORRECT));
  // The allocator and the sizes are stored after this point, so a failure has just the contexts
  // and pools to take back.
  if (const int32_t result = createContextsAndPools(pools); result < 0) {
    terminate();
    return result;
  }
  state_.allocate = allocator.allocate;
  deallocate_ = allocator.deallocate;
  state_.matchingPoolSize = pools.matchingPoolSize;
  state_.matchingSecondaryPoolSize = pools.matchingSecondaryPoolSize;
  // The size is dropped when in-game messages are off, even if the game gave one, so that 0
  // reliably means disabled.
  state_.inGameMessagePoolSize = options.inGameMessages ? pools.inGameMessagePoolSize : 0;
  return kOk;
}

int32_t MemoryManager::createContextsAndPools(const MemoryPools& pools) {
  // The returned number is both id and result, with a negative one meaning failure. It is stored
  // in the state first because the undo captures nothing and reads the id from there when it runs.
  state_.netPoolId = net::createPool("qev::toolkit::zul", pools.netPoolSize);
  RETURN_IF_FAILED(
      undo_.record(state_.netPoolId, [] { return net::destroyPool(state().netPoolId); }));

  state_.sslContextId = ssl::initialize(pools.sslPoolSize);
  RETURN_IF_FAILED(
      undo_.record(state_.sslContextId, [] { return ssl::terminate(state().sslContextId); }));

  // Builds on the net pool and the SSL context, so both ids must exist by now. The web API context
  // in turn needs the HTTP one.
  state_.httpContextId =
      http::initialize(state_.netPoolId, state_.sslContextId, pools.httpPoolSize);
  RETURN_IF_FAILED(
      undo_.record(state_.httpContextId, [] { return http::terminate(state().httpContextId); }));

  state_.webApiContextId = web_api::initialize(state_.httpContextId, pools.webApiPoolSize);
  RETURN_IF_FAILED(undo_.record(state_.webApiContextId,
                                [] { return web_api::terminate(state().webApiContextId); }));

  RETURN_IF_FAILED(undo_.record(state_.library.create("QevZulToolkit2Lib", pools.libraryPoolSize),
                                [] { return state().library.destroy(); }));
  return undo_.record(state_.json.create("QevZulToolkit2Json", pools.jsonPoolSize),
                      [] { return state().json.destroy(); });
}

int32_t MemoryManager::terminate() {
  // The undo steps read their ids and pools from the state, so it can be reset only after they
  // have run. The fresh state has no pools and no external allocate, which makes later allocations
  // give null.
  undo_.unwind();
  state_ = State();
  return kOk;
}

void* MemoryManager::allocate(size_t size) { return state().library.allocate(size); }
void MemoryManager::deallocate(void* block) { state().library.deallocate(block); }
void* MemoryManager::allocateJson(size_t size) { return state().json.allocate(size); }
void MemoryManager::deallocateJson(void* block) { state().json.deallocate(block); }

void* MemoryManager::allocateExternal(size_t size) {
  return state().allocate != nullptr ? state().allocate(size) : nullptr;
}

void MemoryManager::deallocateExternal(void* block, size_t /*size*/) {
  // Returning early on null also covers the time before the first initialize, when deallocate_ is
  // itself null.
  if (block != nullptr) {
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): a block came from the allocator.
    getInstance().deallocate_(block);
  }
}

void* GameHeap::allocate(size_t size) { return MemoryManager::allocateExternal(size); }

void GameHeap::deallocate(void* block, size_t size) {
  MemoryManager::deallocateExternal(block, size);
}

int32_t MemoryManager::getContextId(Context context) const {
  // Without a default case, a compiler can warn when a new context is missing here. A number
  // outside the enumeration falls through to the 0 below.
  switch (context) {
    case Context::kHttp:
      return state_.httpContextId;
    case Context::kSsl:
      return state_.sslContextId;
    case Context::kNetPool:
      return state_.netPoolId;
    case Context::kWebApi:
      return state_.webApiContextId;
  }
  return 0;
}

// Fills the structure step by step and stops at the first failure, so an error can leave it partly
// written: if the SSL query fails, the HTTP numbers are already there.
int32_t MemoryManager::getMemoryPoolStats(MemoryPoolStats* stats) const {
  RETURN_IF_FAILED(require(stats != nullptr));
  RETURN_IF_FAILED(http::getPoolStats(state_.httpContextId, &stats->http));
  RETURN_IF_FAILED(ssl::getPoolStats(state_.sslContextId, &stats->ssl));
  RETURN_IF_FAILED(web_api::getPoolStats(state_.webApiContextId, &stats->webApi));
  RETURN_IF_FAILED(net::getPoolStats(state_.netPoolId, &stats->net));
  RETURN_IF_FAILED(state_.library.getStats(&stats->library));
  RETURN_IF_FAILED(state_.json.getStats(&stats->json));
  // When the module is not loaded, the matching fields keep what the caller had in them.
  if (sysmodule::isModuleLoaded(matching::kModuleId)) {
    RETURN_IF_FAILED(unlessNotInitialized(matching::getPoolStats(&stats->matching)));
    RETURN_IF_FAILED(
        unlessNotInitialized(matching::getSecondaryPoolStats(&stats->matchingSecondary)));
  }
  // An instance id of 0 means there is nothing to query, and the message fields are left alone.
  if (const int32_t instanceId = NotificationManager::getInstance().getInGameMessageInstanceId()) {
    RETURN_IF_FAILED(online_manager::getInGameMessagePoolStats(instanceId, &stats->inGameMessages));
  }
  return kOk;
}

}  // namespace qev::toolkit::zul

// The network, SSL and HTTP libraries. Only their pools matter: the transports carry the traffic.
#include <string_view>

#include "pool_table.h"
#include "qev/platform/http.h"
#include "qev/platform/net.h"
#include "qev/platform/ssl.h"
#include "stand_in.h"

namespace qev::host {
namespace {

// One library's pools, and the names under which its calls to release and query them enter.
struct PoolLibrary {
  PoolTable pools;
  std::string_view destroyCall;
  std::string_view statsCall;

  // The calls are the same for all three libraries except for the name they enter under, which is
  // why that name is stored with the pools.
  int32_t destroy(int32_t id) {
    QEV_HOST_ENTER_RELIABLE(destroyCall);
    return pools.destroy(id);
  }

  int32_t getStats(int32_t id, online::PoolStats* stats) const {
    QEV_HOST_ENTER(statsCall);
    return pools.getStats(id, stats);
  }
};

// Each table gets the error codes of its own library, so the shared code reports a bad argument or
// an unknown id with the code that callers of that library expect.
struct Stack {
  PoolLibrary net{{"net::pool", net::kErrorInvalidArgument, net::kErrorInvalidPool},
                  "net::destroyPool",
                  "net::getPoolStats"};
  PoolLibrary ssl{{"ssl::context", ssl::kErrorInvalidArgument, ssl::kErrorInvalidContext},
                  "ssl::terminate",
                  "ssl::getPoolStats"};
  PoolLibrary http{{"http::context", http::kErrorInvalidArgument, http::kErrorInvalidContext},
                   "http::terminate",
                   "http::getPoolStats"};
};

// One instance serves all three libraries, which lets http::initialize look up ids that the other
// two gave out.
Stack& stack() { return immortal<Stack>(); }

}  // namespace

// Lets other host code check an HTTP context id without seeing the Stack.
bool isHttpContext(int32_t contextId) { return stack().http.pools.contains(contextId); }

}  // namespace qev::host

namespace qev::inline platform::net {

int32_t createPool(const char* name, size_t size) {
  QEV_HOST_ENTER("net::createPool");
  // The name is only checked for null and not kept.
  return name == nullptr ? kErrorInvalidArgument : host::stack().net.pools.create(size);
}

int32_t destroyPool(int32_t poolId) { return host::stack().net.destroy(poolId); }

int32_t getPoolStats(int32_t poolId, online::PoolStats* stats) {
  return host::stack().net.getStats(poolId, stats);
}

}  // namespace qev::inline platform::net

namespace qev::inline platform::ssl {

int32_t initialize(size_t poolSize) {
  QEV_HOST_ENTER("ssl::initialize");
  return host::stack().ssl.pools.create(poolSize);
}

int32_t terminate(int32_t contextId) { return host::stack().ssl.destroy(contextId); }

int32_t getPoolStats(int32_t contextId, online::PoolStats* stats) {
  return host::stack().ssl.getStats(contextId, stats);
}

}  // namespace qev::inline platform::ssl

namespace qev::inline platform::http {

int32_t initialize(int32_t netPoolId, int32_t sslContextId, size_t poolSize) {
  QEV_HOST_ENTER("http::initialize");
  // Needs the qualified name, because the local variable hides the function from here on.
  host::Stack& stack = host::stack();
  // Both ids must be live at this moment. They are not stored with the new context, so destroying
  // either pool later leaves the context in its table.
  if (!stack.net.pools.contains(netPoolId) || !stack.ssl.pools.contains(sslContextId)) {
    return kErrorInvalidArgument;
  }
  return stack.http.pools.create(poolSize);
}

int32_t terminate(int32_t contextId) { return host::stack().http.destroy(contextId); }

int32_t getPoolStats(int32_t contextId, online::PoolStats* stats) {
  return host::stack().http.getStats(contextId, stats);
}

}  // namespace qev::inline platform::http

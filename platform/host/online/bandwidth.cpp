// The bandwidth test of the online utility library. It measures nothing: it runs for a few status
// queries and then reports what the program has set.
#include "qev/host/network.h"
#include "qev/platform/online_utility.h"
#include "request_table.h"
#include "stand_in.h"

namespace qev::inline platform::online_utility {
namespace {

constexpr int kQueriesUntilFinished = 3;

// What the program says that the connection carries (setBandwidth).
struct Line {
  BandwidthTestResult bandwidth{};
};

struct Test : host::AbortableRequest {
  std::atomic<int> queries = 0;

  bool isFinished() const { return queries >= kQueriesUntilFinished; }
};

struct Tests : host::RequestTable<kErrorInvalidId, kErrorAborted, Test> {
  Tests() : RequestTable("online_utility::bandwidthTest") {}
};

Tests& tests() { return host::immortal<Tests>(); }

int32_t queryStatus(int32_t handle, BandwidthTestStatus* status) {
  const std::shared_ptr<Test> test = tests().find(handle);
  QEV_HOST_RETURN_IF_FAILED(tests().enter("online_utility::getBandwidthTestStatus", handle));
  if (!test || status == nullptr) {
    return kErrorInvalidArgument;
  }
  ++test->queries;
  *status = test->isFinished() ? BandwidthTestStatus::kFinished : BandwidthTestStatus::kRunning;
  return 0;
}

}  // namespace

int32_t startBandwidthTest(const BandwidthTestParameter* parameter) {
  QEV_HOST_ENTER("online_utility::startBandwidthTest");
  if (parameter == nullptr || parameter->size != sizeof(BandwidthTestParameter) ||
      !host::isZero(parameter->reserved)) {
    return kErrorInvalidArgument;
  }
  return tests().create();
}

int32_t getBandwidthTestStatus(int32_t handle, BandwidthTestStatus* status) {
  const int32_t result = queryStatus(handle, status);
  if (result < 0) {
    tests().remove(handle);
  }
  return result;
}

int32_t getBandwidthTestResult(int32_t handle, BandwidthTestResult* result) {
  const std::shared_ptr<Test> test = tests().remove(handle);  // also when the call is made to fail
  QEV_HOST_ENTER("online_utility::getBandwidthTestResult");
  if (!test) {
    return kErrorInvalidId;
  }
  if (result == nullptr) {
    return kErrorInvalidArgument;
  }
  if (test->aborted) {
    return kErrorAborted;
  }
  if (!test->isFinished()) {
    return kErrorNotFinished;
  }
  *result = host::lockState<Line>()->bandwidth;
  return 0;
}

int32_t abortBandwidthTest(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("online_utility::abortBandwidthTest");
  return tests().abort(handle);
}

}  // namespace qev::inline platform::online_utility

namespace qev::host {

void setBandwidth(double uploadBitsPerSecond, double downloadBitsPerSecond) {
  lockState<online_utility::Line>()->bandwidth = {uploadBitsPerSecond, downloadBitsPerSecond, {}};
}

}  // namespace qev::host

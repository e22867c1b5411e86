/*
 * Lets host functions run as compute programs: a ComputeProgram registers its body under the
 * address of its own small allocation, and runHostProgram() calls the body when a dispatch names
 * that address.
 */
#include "gpu/processor/host_programs.h"

#include <map>
#include <memory>
#include <mutex>

#include "qev/host/compute.h"
#include "support/immortal.h"

namespace qev::host {
namespace {

struct Programs {
  std::mutex mutex;
  std::map<uint64_t, std::shared_ptr<ComputeProgram::Body>> byAddress;
};

Programs& programs() { return immortal<Programs>(); }

uint64_t addressOf(const GpuMemory& code) { return reinterpret_cast<uintptr_t>(code.data()); }

}  // namespace

// The memory only gives the program an address that no other can have.
ComputeProgram::ComputeProgram(Body body) : code_(sizeof(uint32_t)) {
  using namespace software_gpu;
  // The address is kept in units of 256 bytes, so finding the program again relies on `code_`
  // being aligned to that.
  const uint64_t program = addressOf(code_) >> 8;
  const uint32_t rsrc2 = kUserDataRegisters << kUserScalarCount.shift;
  registers_ = {low32(program), high32(program), /*rsrc1=*/0, rsrc2, /*threads=*/1, 1, 1};

  const std::lock_guard lock(programs().mutex);
  programs().byAddress[addressOf(code_)] = std::make_shared<Body>(std::move(body));
}

ComputeProgram::~ComputeProgram() {
  const std::lock_guard lock(programs().mutex);
  programs().byAddress.erase(addressOf(code_));
}

bool software_gpu::runHostProgram(const Dispatch& dispatch) {
  std::unique_lock lock(programs().mutex);
  const auto found = programs().byAddress.find(dispatch.program);
  if (found == programs().byAddress.end()) {
    return false;
  }
  // The copy keeps the body alive if its ComputeProgram is destroyed during the call. Releasing
  // the lock first lets bodies run side by side and create programs themselves.
  const std::shared_ptr<ComputeProgram::Body> body = found->second;
  lock.unlock();
  (*body)({dispatch.userData, dispatch.groups});
  return true;
}

}  // namespace qev::host

// The driver's packets that the software GPU has no model of. Each call is recorded with its
// arguments, and writes a packet that faults when it is executed.

#include "gpu/driver/unmodelled_packets.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "gpu/driver/packet_space.h"
#include "qev/host/gpu.h"
#include "qev/platform/gpu_driver.h"
#include "support/entry.h"
#include "support/immortal.h"

namespace qev {
namespace {

using host::software_gpu::Opcode;
using host::software_gpu::PacketSpace;

// How many dwords are read from the shader pointer and recorded. A pointer that is not null must
// have at least this many readable.
constexpr size_t kProgramWords = 4;
// The same for the two hull setups.
constexpr size_t kHullWords = 7;

// The two lists have different lifetimes. `calls` is emptied whenever the host takes it, while
// `names` only grows, because packets already written still refer to its positions.
struct CallRecord {
  std::mutex mutex;
  std::vector<std::string> names;  // A packet holds an index into these.
  std::vector<host::UnmodelledDriverCall> calls;
};

CallRecord& record() { return host::immortal<CallRecord>(); }

// Returns the id of the name.
uint32_t recordCall(const std::string& name, std::vector<uint64_t> arguments) {
  // One lock spans the search and the append. Otherwise two threads could both miss a new name and
  // add it twice.
  const std::lock_guard lock(record().mutex);
  record().calls.push_back({name, std::move(arguments)});
  std::vector<std::string>& names = record().names;
  // A missing name makes find() return the end, so the id equals the size, which is the very
  // position that push_back() then fills. With two names held, the first has id 0 and a new one
  // gets id 2.
  const auto id = static_cast<uint32_t>(std::ranges::find(names, name) - names.begin());
  if (id == names.size()) {
    names.push_back(name);
  }
  return id;
}

int32_t writePacket(const std::string& name, uint32_t* dst, uint32_t dwords,
                    std::vector<uint64_t> arguments = {}) {
  QEV_HOST_ENTER_RELIABLE("gpu_driver::" + name);
  // Recording comes before the packet space is touched, so the call is on record whatever finish()
  // returns.
  const uint32_t id = recordCall(name, std::move(arguments));
  PacketSpace space(dst, dwords);
  // Never leave one dword, which no NOP can pad.
  if (dwords == 3) {
    // The header, the id and a zero fill all three dwords, where the id alone would make a packet
    // of two and leave one over. The command processor reads only the first body dword of this
    // packet, so the zero changes nothing.
    return space.add(Opcode::kUnmodelled, {id, 0}).finish();
  }
  return space.add(Opcode::kUnmodelled, {id}).finish();
}

// Records the shader's leading dwords first and the further arguments after them. A null shader
// adds no dwords, so the positions shift: a hull setup records eight values with a shader and just
// its one configuration value without.
int32_t writeSetup(const std::string& name, uint32_t* dst, uint32_t dwords, const void* shader,
                   size_t shaderWords, std::initializer_list<uint64_t> further = {}) {
  std::vector<uint64_t> arguments;
  for (size_t i = 0; shader != nullptr && i < shaderWords; ++i) {
    arguments.push_back(static_cast<const uint32_t*>(shader)[i]);
  }
  arguments.insert(arguments.end(), further);
  return writePacket(name, dst, dwords, std::move(arguments));
}

// A state block takes little of the room that it is offered, which is its recorded argument.
uint32_t writeStateBlock(const std::string& name, uint32_t* dst, uint32_t room) {
  constexpr uint32_t kDwords = 8;
  // Returns the dwords used, or 0 on failure. Room for 64 records {64} and returns 8. Room for 7
  // returns 0 before writePacket() is reached, so that call is not recorded either.
  return room >= kDwords && writePacket(name, dst, kDwords, {room}) == 0 ? kDwords : 0;
}

}  // namespace

// The id is read back from a packet in memory, so it may be out of range and is checked. The name
// is returned as a copy because a later push_back() can move the strings once the lock is
// released.
std::string host::software_gpu::unmodelledOperationName(uint32_t id) {
  const std::lock_guard lock(record().mutex);
  return id < record().names.size() ? record().names[id] : "a packet that the driver never wrote";
}

std::vector<host::UnmodelledDriverCall> host::takeUnmodelledDriverCalls() {
  const std::lock_guard lock(record().mutex);
  // Hands over the calls and leaves an empty list, so each call is reported once. The names stay,
  // which keeps the ids in written packets valid.
  return std::exchange(record().calls, {});
}

// __func__ is the bare function name, without its namespace. It becomes the recorded name and the
// text of the later fault, so renaming one of these functions changes both.
int32_t gpu_driver::driverWritePsSetupVariant(uint32_t* dst, uint32_t dwords, const void* shader) {
  return writeSetup(__func__, dst, dwords, shader, kProgramWords);
}

// The modifier is recorded behind the four shader dwords, at index 4.
int32_t gpu_driver::driverWriteVsSetupVariant(uint32_t* dst, uint32_t dwords, const void* shader,
                                              uint32_t fetchModifier) {
  return writeSetup(__func__, dst, dwords, shader, kProgramWords, {fetchModifier});
}

int32_t gpu_driver::driverWriteEsSetup(uint32_t* dst, uint32_t dwords, const void* shader,
                                       uint32_t modifier) {
  return writeSetup(__func__, dst, dwords, shader, kProgramWords, {modifier});
}

int32_t gpu_driver::driverWriteLsSetup(uint32_t* dst, uint32_t dwords, const void* shader,
                                       uint32_t modifier) {
  return writeSetup(__func__, dst, dwords, shader, kProgramWords, {modifier});
}

// Seven shader dwords come first here, so lsHsConfig is recorded at index 7.
int32_t gpu_driver::driverWriteHsSetup(uint32_t* dst, uint32_t dwords, const void* shader,
                                       uint32_t lsHsConfig) {
  return writeSetup(__func__, dst, dwords, shader, kHullWords, {lsHsConfig});
}

int32_t gpu_driver::driverWriteHsSetupVariant(uint32_t* dst, uint32_t dwords, const void* shader,
                                              uint32_t lsHsConfig) {
  return writeSetup(__func__, dst, dwords, shader, kHullWords, {lsHsConfig});
}

int32_t gpu_driver::driverWriteGsSetup(uint32_t* dst, uint32_t dwords, const void* shader) {
  return writeSetup(__func__, dst, dwords, shader, kProgramWords);
}

int32_t gpu_driver::driverWriteGsSetupVariant(uint32_t* dst, uint32_t dwords, const void* shader) {
  return writeSetup(__func__, dst, dwords, shader, kProgramWords);
}

// Unlike the setup and draw calls, which return a status where 0 is success, this returns a size,
// and 0 means that nothing usable was written.
uint32_t gpu_driver::driverWriteStateBlock(uint32_t* dst, uint32_t dwords) {
  return writeStateBlock(__func__, dst, dwords);
}

uint32_t gpu_driver::driverWriteComputeStateBlock(uint32_t* dst, uint32_t dwords) {
  return writeStateBlock(__func__, dst, dwords);
}

// Arguments are recorded in the order of the parameters, leaving out dst and dwords. The packet
// itself holds none of them, only the name's id.
int32_t gpu_driver::driverWriteDraw7A(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t flags) {
  return writePacket(__func__, dst, dwords, {a, flags});
}

int32_t gpu_driver::driverWriteDraw7B(uint32_t* dst, uint32_t dwords, uint32_t flags) {
  return writePacket(__func__, dst, dwords, {flags});
}

int32_t gpu_driver::driverWriteDraw9A(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b,
                                      uint32_t flags) {
  return writePacket(__func__, dst, dwords, {a, b, flags});
}

// The byte parameters widen to 64-bit numbers in the record, one element each, and are not packed
// together.
int32_t gpu_driver::driverWriteDraw9B(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b,
                                      uint8_t c, uint8_t d, uint32_t flags) {
  return writePacket(__func__, dst, dwords, {a, b, c, d, flags});
}

// Takes the same arguments as driverWriteDraw9B(), but its own name gives it a separate id, so a
// fault tells the two apart.
int32_t gpu_driver::driverWriteDraw9C(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b,
                                      uint8_t c, uint8_t d, uint32_t flags) {
  return writePacket(__func__, dst, dwords, {a, b, c, d, flags});
}

// The record's elements are 64 bits wide, so c and d are kept whole.
int32_t gpu_driver::driverWriteDraw13(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b,
                                      uint64_t c, uint64_t d, uint32_t flags) {
  return writePacket(__func__, dst, dwords, {a, b, c, d, flags});
}

int32_t gpu_driver::driverWriteDraw16A(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b,
                                       uint64_t c, uint32_t d, uint8_t e, uint8_t f,
                                       uint32_t flags) {
  return writePacket(__func__, dst, dwords, {a, b, c, d, e, f, flags});
}

int32_t gpu_driver::driverWriteDraw16B(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b,
                                       uint64_t c, uint32_t d, uint8_t e, uint8_t f,
                                       uint32_t flags) {
  return writePacket(__func__, dst, dwords, {a, b, c, d, e, f, flags});
}

// There is nothing to record but the name, so the call's argument list is empty.
int32_t gpu_driver::driverWriteState3(uint32_t* dst, uint32_t dwords) {
  return writePacket(__func__, dst, dwords);
}

int32_t gpu_driver::driverWriteControl3(uint32_t* dst, uint32_t dwords, uint8_t a, uint32_t b,
                                        uint32_t c) {
  return writePacket(__func__, dst, dwords, {a, b, c});
}

int32_t gpu_driver::driverWritePacket4(uint32_t* dst, uint32_t dwords) {
  return writePacket(__func__, dst, dwords);
}

int32_t gpu_driver::driverWritePacket7(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b) {
  return writePacket(__func__, dst, dwords, {a, b});
}

int32_t gpu_driver::driverWritePacket10(uint32_t* dst, uint32_t dwords, uint64_t a, uint32_t b) {
  return writePacket(__func__, dst, dwords, {a, b});
}

int32_t gpu_driver::driverWritePacket14(uint32_t* dst, uint32_t dwords, uint64_t a, uint32_t b,
                                        uint32_t c, uint32_t d) {
  return writePacket(__func__, dst, dwords, {a, b, c, d});
}

}  // namespace qev

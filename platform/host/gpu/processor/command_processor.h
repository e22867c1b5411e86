#pragma once

#include <cstdint>

#include "gpu/hardware.h"
#include "gpu/processor/command_stream.h"
#include "gpu/processor/dispatch.h"
#include "gpu/processor/packet.h"

namespace qev::host::software_gpu {

// Executes packets, one at each step, on a register file of its own. It never sleeps: a step that
// would have to wait says so, and the queue that owns it decides what to do meanwhile. One thread
// uses it at a time.
class CommandProcessor {
 public:
  enum class Kind { kGraphics, kCompute };
  enum class Progress { kAdvanced, kBlocked };

  explicit CommandProcessor(Kind kind) : kind_(kind) {}
  virtual ~CommandProcessor() = default;

  // The stream must not be empty. A packet that faults is recorded and counts as executed.
  Progress step(CommandStream& stream);

  const RegisterFile& registers() const { return registers_; }

 protected:
  // Whether the packet must wait. It is fetched again at the next step, and nothing behind it is.
  virtual bool mustWait(const Packet& packet);
  // The stream already stands behind the packet.
  virtual void execute(const Packet& packet, CommandStream& stream);

  // Starts compute work. A queue that lets it finish later must also override drainPipe().
  virtual void launch(const Dispatch& dispatch) { runDispatch(dispatch); }
  // Returns when all work started so far has finished.
  virtual void drainPipe() {}
  // Follows the data of an end-of-pipe packet that asks for it.
  virtual void raiseInterrupt() = 0;

 private:
  void fetch(const CommandStream::Buffer& buffer);

  bool waitIsOver(const Packet& packet);
  void setRegisters(uint32_t base, const Packet& packet);
  void signalEvent(const Packet& packet);
  void dispatchIndirect(const Packet& packet);

  void finishPipe(uint32_t selection, uint64_t address, uint64_t data);
  void finishShaders(const Packet& packet);

  const Kind kind_;
  RegisterFile registers_ = {};
  uint64_t indirectArgumentsBase_ = 0;
  Packet packet_;
};

}  // namespace qev::host::software_gpu

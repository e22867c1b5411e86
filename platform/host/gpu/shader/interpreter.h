#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "gpu/bits.h"
#include "qev/host/gpu_wave.h"

namespace qev::host::software_gpu {

struct StagePorts;

constexpr float asFloat(uint32_t bits) { return std::bit_cast<float>(bits); }
constexpr bool isSet(uint64_t mask, uint32_t lane) { return (mask >> lane & 1) != 0; }

// Runs one wave. "qev/host/gpu_wave.h" lists the instructions. Each encoding has a member here,
// which gets the instruction's first word and fetches the rest.
class Interpreter {
 public:
  // Only the waves of a draw have ports.
  explicit Interpreter(Wave& wave, StagePorts* ports = nullptr) : wave_(wave), ports_(ports) {}

  // Up to an s_endpgm. Throws a fault.
  void run();

 private:
  struct VectorInstruction;

  uint32_t fetch();
  void execute(uint32_t word);
  [[noreturn]] void reject(const char* what) const;

  // Operands, by their code in the instruction.
  uint32_t scalarOperand(uint32_t code);
  uint64_t wideScalarOperand(uint32_t code);
  Lanes operand(uint32_t code);
  std::span<uint32_t> scalarRegisters(uint32_t first, uint32_t count);
  Lanes& vectorRegister(uint32_t index);

  uint64_t activeLanes() const { return wave_.scalarPair(Wave::kExec); }
  void writeScalarPair(uint32_t first, uint64_t value);
  // Changes the active lanes only.
  void writeVector(uint32_t index, const Lanes& values);

  // scalar_instructions.cpp
  void executeSop1(uint32_t word);
  void executeSop2(uint32_t word);
  void executeSopp(uint32_t word);
  void executeSmrd(uint32_t word);

  // vector_instructions.cpp
  void executeVop1(uint32_t word);
  void executeVop2(uint32_t word);
  void executeVop3(uint32_t word);
  void executeVopc(uint32_t word);
  void executeVector(const VectorInstruction& instruction);
  Lanes source(const VectorInstruction& instruction, size_t index);
  template <size_t kSources, typename Function>
  void computeFloats(const VectorInstruction& instruction, Function function);
  template <typename Relation>
  void compareFloats(const VectorInstruction& instruction, Relation relation);
  template <typename Function>
  void combineLanes(const VectorInstruction& instruction, Function function);
  void addWithCarryOut(const VectorInstruction& instruction);

  // buffer_instructions.cpp
  void executeMubuf(uint32_t word);

  // graphics_instructions.cpp
  void executeVintrp(uint32_t word);
  void executeMimg(uint32_t word);
  void executeExp(uint32_t word);

  Wave& wave_;
  StagePorts* const ports_;
  std::span<const std::byte> code_;  // The mapping that held the last word fetched.
  uint64_t instructionAddress_ = 0;
  uint32_t instructionWord_ = 0;
  std::optional<uint32_t> literal_;  // The current instruction's, once an operand has asked.
  bool ended_ = false;
};

}  // namespace qev::host::software_gpu

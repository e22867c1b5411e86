// The job manager's result codes. Success is 0. Codes of the kernel library, the GPU driver and the
// object manager are passed on unchanged.

#pragma once

#include <cstdint>

namespace qev::jobs {

// Creating and steering a manager.

// An argument or a thread parameter is out of range.
inline constexpr int32_t JOB_MANAGER_ERROR_INVALID_ARGUMENT = 0x81581000;
// The memory block is null.
inline constexpr int32_t JOB_MANAGER_ERROR_NULL_MEMORY = 0x81581001;
// A piece of the manager does not fit in the block.
inline constexpr int32_t JOB_MANAGER_ERROR_MEMORY_TOO_SMALL = 0x81581002;
// The handle holds no manager.
inline constexpr int32_t JOB_MANAGER_ERROR_NOT_CREATED = 0x81581010;
// The handle already holds a manager.
inline constexpr int32_t JOB_MANAGER_ERROR_ALREADY_CREATED = 0x81581020;
// The block is not aligned to kMemoryAlignment.
inline constexpr int32_t JOB_MANAGER_ERROR_MEMORY_NOT_ALIGNED = 0x81581030;
// GPU sequences need a block of memory type 0.
inline constexpr int32_t JOB_MANAGER_ERROR_MEMORY_TYPE = 0x81581040;
// GPU sequences need a block that the CPU may write and the GPU may read and write.
inline constexpr int32_t JOB_MANAGER_ERROR_MEMORY_PROTECTION = 0x81581050;

// Factories and sequences.

// An argument is out of range.
inline constexpr int32_t JOB_MANAGER_ERROR_SEQUENCE_INVALID_ARGUMENT = 0x81580000;
// A required pointer is null, or the address of indirect arguments is misaligned.
inline constexpr int32_t JOB_MANAGER_ERROR_SEQUENCE_NULL_POINTER = 0x81580001;
// The node pool, which all sequences of a manager share, is empty.
inline constexpr int32_t JOB_MANAGER_ERROR_SEQUENCE_OUT_OF_NODES = 0x81580002;
// One of the sequence's capacities would be exceeded.
inline constexpr int32_t JOB_MANAGER_ERROR_SEQUENCE_CAPACITY = 0x81580003;
// Every sequence of that kind is in use.
inline constexpr int32_t JOB_MANAGER_ERROR_SEQUENCE_NONE_FREE = 0x81580006;
// Not a live sequence of the right kind, or a sequence that is already in error.
inline constexpr int32_t JOB_MANAGER_ERROR_SEQUENCE_BAD = 0x81580007;

}  // namespace qev::jobs

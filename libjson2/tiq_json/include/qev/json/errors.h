// Result codes of the JSON library. Success is 0.
#pragma once

#include <cstdint>

// The text is malformed, nested too deeply or ends early.
inline constexpr int32_t QEV_JSON_ERROR_PARSE = 0x80848101;
inline constexpr int32_t QEV_JSON_ERROR_NOMEM = 0x80848102;
inline constexpr int32_t QEV_JSON_ERROR_FILE_NOT_FOUND = 0x80848103;
// A tree's callback was set on a value that has a parent.
inline constexpr int32_t QEV_JSON_ERROR_NOT_ROOT = 0x80848104;
// The library was initialised with a file buffer size of 0.
inline constexpr int32_t QEV_JSON_ERROR_NO_FILE_BUFFER = 0x80848105;
inline constexpr int32_t QEV_JSON_ERROR_NOT_INITIALIZED = 0x80848110;
inline constexpr int32_t QEV_JSON_ERROR_ALREADY_INITIALIZED = 0x80848111;
inline constexpr int32_t QEV_JSON_ERROR_CALLBACK_ALREADY_SET = 0x80848112;
// Special-float callbacks need a library that was initialised from InitParams.
inline constexpr int32_t QEV_JSON_ERROR_PARAMETER_MODE_REQUIRED = 0x80848113;
inline constexpr int32_t QEV_JSON_ERROR_SPECIAL_FLOAT_REJECTED = 0x80848114;

// Failed lookups. These four are never returned: only the error callback hears of them.
inline constexpr int32_t QEV_JSON_ERROR_KEY_NOT_FOUND = 0x80848115;
inline constexpr int32_t QEV_JSON_ERROR_INDEX_OUT_OF_RANGE = 0x80848116;
inline constexpr int32_t QEV_JSON_ERROR_NOT_AN_OBJECT = 0x80848117;
inline constexpr int32_t QEV_JSON_ERROR_NOT_A_CONTAINER = 0x80848118;

inline constexpr int32_t QEV_JSON_ERROR_INVALID_ARGUMENT = 0x80848120;

// The invitation dialog library (libQevInvitationDialog). See common_dialog.h for the call order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/common_dialog.h"
#include "qev/platform/export.h"
#include "qev/platform/sysmodule.h"

namespace qev::inline platform::invitation_dialog {

inline constexpr sysmodule::ModuleId kModuleId = 162;

enum class Mode : uint32_t { kSend = 1, kReceived = 2 };
enum class RecipientsMode : uint32_t { kFixed = 1, kEditable = 2 };

// What Mode::kSend sends. The texts are terminated.
struct SendData {
  const char* message;
  const char* sessionId;
  RecipientsMode recipientsMode;
  uint32_t reserved0;
  union {
    const uint64_t* accountIds;  // kFixed
    uint32_t recipientsToAdd;    // kEditable
  };
  uint32_t numAccountIds;  // kFixed
  uint8_t reserved1[28];
};
static_assert(sizeof(SendData) == 64);
static_assert(offsetof(SendData, accountIds) == 24 && offsetof(SendData, numAccountIds) == 32);

// For Mode::kReceived.
struct ReceivedData {
  uint8_t reserved[64];
};

struct Parameter {
  common_dialog::Header header;
  uint32_t size;  // of the whole record
  Mode mode;
  int32_t userId;
  uint8_t reserved0[12];
  const void* data;  // the mode's record, which has to live until the dialog has ended
  uint8_t reserved1[64];
};
static_assert(sizeof(Parameter) == 144);
static_assert(offsetof(Parameter, mode) == 52 && offsetof(Parameter, data) == 72);

struct Result {
  uint8_t reserved0[12];
  int32_t result;
  uint8_t reserved1[40];
};
static_assert(sizeof(Result) == 56 && offsetof(Result, result) == 12);

QEV_EXPORT int32_t initialize();
QEV_EXPORT int32_t open(const Parameter* parameter);
QEV_EXPORT common_dialog::Status getStatus();
QEV_EXPORT int32_t getResult(Result* result);
QEV_EXPORT int32_t terminate();

}  // namespace qev::inline platform::invitation_dialog

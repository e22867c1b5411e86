// Steers what the online services know of the title and its users, and the sign-in dialog.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "qev/host/dialog.h"
#include "qev/platform/export.h"
#include "qev/platform/online_manager.h"
#include "qev/platform/signin_dialog.h"

namespace qev::host {

struct AuthClient {
  std::string clientId{};
  std::string secret{};
  int32_t issuerId = 1;
};

// Only a client that was added gets codes and tokens. They are worthless, and say so:
// "fake-code:<online id>:<scope>" and "fake-token:<online id>:<scope>", cut to their buffers.
QEV_EXPORT void addAuthClient(const AuthClient& client);

// No user has it to begin with.
QEV_EXPORT void grantPremiumAccess(int32_t userId);

struct DevelopmentTitle {
  std::string titleId;
  std::array<uint8_t, online_manager::kTitleSecretSize> secret;
};

// What the program has set last.
QEV_EXPORT std::optional<DevelopmentTitle> developmentTitle();

// It opens only for a user who is logged in. Reading a result of 0 signs that user in, as signIn
// (users.h) does, unless they are signed in already or have logged out since.
QEV_EXPORT RecordingDialog<signin_dialog::Parameter>& signinDialog();

}  // namespace qev::host

// Small questions to the online system libraries, and their records in the toolkit's terms.
#pragma once

#include <cstdint>

#include "qev/platform/online_types.h"
#include "qev/toolkit/payload.h"

namespace qev::toolkit::zul {

// kOk, kErrorNetworkNotConnected or the network control library's code.
int32_t requireNetwork();

// kNoUser when the account is no local user's.
int32_t localUserOf(uint64_t accountId);

UserIdentity identityOf(uint64_t accountId, const online::OnlineId& onlineId);

// kNone for null and for a device that the toolkit does not know.
online::Device deviceOf(const online::AccountAddress* address);

}  // namespace qev::toolkit::zul

#include "services/zul_utils/zul_utils_service.h"

#include <span>
#include <string_view>

#include "core/text.h"
#include "qev/platform/online_manager.h"
#include "services/common/dialog_runner.h"
#include "services/common/platform_request.h"
#include "services/common/web_call.h"

namespace qev::toolkit::zul {
namespace {

constexpr DialogLibrary kSigninDialog = {
    signin_dialog::initialize, signin_dialog::getStatus,
    readOutcomeWith<signin_dialog::Result, signin_dialog::getResult>, signin_dialog::terminate};

uint8_t hexDigitValue(char digit) {
  constexpr int kValueOfA = 10;
  if (digit >= '0' && digit <= '9') {
    return digit - '0';
  }
  const bool isUpperCase = digit >= 'A' && digit <= 'Z';
  return digit - (isUpperCase ? 'A' : 'a') + kValueOfA;
}

// Validates nothing, and drops what does not fit. An odd last digit is the high half of its byte,
// which a 0 leaves as it is.
void hexStringToBytes(std::string_view text, std::span<uint8_t> bytes) {
  constexpr int kBitsPerDigit = 4;
  for (size_t index = 0; index < bytes.size() && 2 * index < text.size(); ++index) {
    const std::string_view digits = text.substr(2 * index, 2);
    const uint8_t high = hexDigitValue(digits[0]) << kBitsPerDigit;
    if (digits.size() == 2) {
      bytes[index] = high | hexDigitValue(digits[1]);
    } else if (high != 0) {
      bytes[index] = high;
    }
  }
}

int32_t displaySigninDialog(const ZulUtilsDisplaySigninDialogRequest& request, Empty&,
                            RequestMessage& message) {
  auto state = online_manager::SignInState::kUnknown;
  RETURN_IF_FAILED(online_manager::getSignInState(request.userId, &state));
  if (state == online_manager::SignInState::kSignedIn) {
    return kDialogUserAlreadySignedIn;
  }
  const signin_dialog::Parameter parameter = {
      .size = sizeof(parameter), .userId = request.userId, .reserved = {}};
  return runDialog(kSigninDialog, message, [&] { return signin_dialog::open(&parameter); });
}

int32_t setTitleIdForDevelopment(const ZulUtilsSetTitleIdForDevelopmentRequest& request, Empty&,
                                 RequestMessage&) {
  RETURN_IF_FAILED(ZulUtilsService::checkDevelopmentTitle(request));
  online_manager::TitleSecret secret = {};
  hexStringToBytes(textOf(request.titleSecret), secret.bytes);
  return online_manager::setTitleIdForDevelopment(request.titleId, &secret);
}

template <class Call>
int32_t runManagerRequest(RequestMessage& message, Call call) {
  return runPlatformRequest(message, online_manager::createRequest(), online_manager::deleteRequest,
                            call);
}

int32_t checkAvailability(const ZulUtilsCheckAvailabilityRequest& request, Empty&,
                          RequestMessage& message) {
  return runManagerRequest(message, [&](int32_t handle) {
    return online_manager::checkAvailability(handle, request.userId);
  });
}

int32_t checkLumVantorAccess(const ZulUtilsCheckLumVantorAccessRequest& request, Empty&,
                             RequestMessage& message) {
  online_manager::PremiumParameter parameter = {};
  parameter.size = sizeof(parameter);
  parameter.userId = request.userId;
  parameter.features = online_manager::kPremiumFeatures;
  online_manager::PremiumResult result = {};
  RETURN_IF_FAILED(runManagerRequest(message, [&](int32_t handle) {
    return online_manager::checkPremiumAccess(handle, &parameter, &result);
  }));
  return result.hasAccess ? kOk : kNoLumVantorAccess;
}

}  // namespace

int32_t ZulUtilsService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, displaySigninDialog, setTitleIdForDevelopment, checkAvailability,
                  checkLumVantorAccess, getAccountIdByOnlineId, getOnlineIdByAccountId);
}

int32_t ZulUtilsService::terminate() {
  signin_dialog::terminate();
  return ModuleService::terminate();
}

int32_t ZulUtilsService::abort(int64_t handle, RequestType type) {
  switch (type) {
    case RequestType::kZulUtilsDisplaySigninDialog:
      return signin_dialog::terminate();
    case RequestType::kZulUtilsCheckAvailability:
    case RequestType::kZulUtilsCheckLumVantorAccess:
      return online_manager::abortRequest(static_cast<int32_t>(handle));
    case RequestType::kZulUtilsGetAccountIdByOnlineId:
    case RequestType::kZulUtilsGetOnlineIdByAccountId:
      return abortWebCall(handle);
    default:
      return kOk;
  }
}

int32_t ZulUtilsService::checkDevelopmentTitle(
    const ZulUtilsSetTitleIdForDevelopmentRequest& request) {
  const uint64_t length = request.titleSecretLength;
  RETURN_IF_FAILED(require(length != 0 && length <= sizeof(request.titleSecret)));
  return require(holdsText(request.titleId) && request.titleSecret[0] != '\0');
}

}  // namespace qev::toolkit::zul

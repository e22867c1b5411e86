#include "qev/platform/auth.h"

#include <map>
#include <string>

#include "local_users.h"
#include "qev/host/accounts.h"
#include "request_table.h"
#include "stand_in.h"

namespace qev::inline platform::auth {
namespace {

using Clients = std::map<std::string, host::AuthClient>;

struct Requests : host::RequestTable<kErrorInvalidId, kErrorAborted> {
  Requests() : RequestTable("auth::request") {}
};

Requests& requests() { return host::immortal<Requests>(); }

template <typename Parameter>
bool isWellFormed(const Parameter* parameter) {
  return parameter != nullptr && parameter->size == sizeof(Parameter) &&
         parameter->clientId != nullptr && parameter->scope != nullptr;
}

std::optional<host::AuthClient> findClient(const char* clientId) {
  const auto clients = host::lockState<Clients>();
  const auto found = clients->find(clientId);
  return found == clients->end() ? std::nullopt : std::optional(found->second);
}

int32_t issue(const std::string& kind, int32_t userId, const char* scope, char* buffer,
              size_t maxLength) {
  const std::optional<host::LocalUser> user = host::findUser(userId);
  if (!user || !user->signedIn) {
    return kErrorNotSignedIn;
  }
  const std::string text = "fake-" + kind + ":" + user->account.onlineId + ":" + scope;
  buffer[text.copy(buffer, maxLength)] = '\0';
  return 0;
}

}  // namespace

int32_t createRequest() {
  QEV_HOST_ENTER("auth::createRequest");
  return requests().create();
}

int32_t deleteRequest(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("auth::deleteRequest");
  return requests().destroy(handle);
}

int32_t abortRequest(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("auth::abortRequest");
  return requests().abort(handle);
}

int32_t getAuthorizationCode(int32_t handle, const CodeParameter* parameter, char* code,
                             int32_t* issuerId) {
  QEV_HOST_RETURN_IF_FAILED(requests().enter("auth::getAuthorizationCode", handle));
  if (!isWellFormed(parameter) || code == nullptr || issuerId == nullptr) {
    return kErrorInvalidArgument;
  }
  const std::optional<host::AuthClient> client = findClient(parameter->clientId);
  if (!client) {
    return kErrorClientRefused;
  }
  *issuerId = client->issuerId;
  return issue("code", parameter->userId, parameter->scope, code, kMaxCodeLength);
}

int32_t getIdToken(int32_t handle, const IdTokenParameter* parameter, char* idToken) {
  QEV_HOST_RETURN_IF_FAILED(requests().enter("auth::getIdToken", handle));
  if (!isWellFormed(parameter) || parameter->clientSecret == nullptr || idToken == nullptr) {
    return kErrorInvalidArgument;
  }
  const std::optional<host::AuthClient> client = findClient(parameter->clientId);
  if (!client || client->secret != parameter->clientSecret) {
    return kErrorClientRefused;
  }
  return issue("token", parameter->userId, parameter->scope, idToken, kMaxIdTokenLength);
}

}  // namespace qev::inline platform::auth

namespace qev::host {

void addAuthClient(const AuthClient& client) {
  (*lockState<auth::Clients>())[client.clientId] = client;
}

}  // namespace qev::host

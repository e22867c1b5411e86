// The word filter of the online utility library.
#include "qev/host/word_filter.h"

#include <algorithm>

#include "local_users.h"
#include "qev/platform/online_utility.h"
#include "request_table.h"
#include "stand_in.h"

namespace qev::inline platform::online_utility {
namespace {

struct Settings {
  std::vector<std::string> words;
  bool outOfContexts = false;
};

struct WordFilter {
  host::HandleTable<int32_t> contexts{"online_utility::wordFilterContext"};  // to user ids
  host::RequestTable<kErrorInvalidId, kErrorAborted> requests{"online_utility::wordFilterRequest"};
};

WordFilter& wordFilter() { return host::immortal<WordFilter>(); }

std::string masked(const std::string& comment) {
  std::string result = comment;
  const auto settings = host::lockState<Settings>();
  for (const std::string& word : settings->words) {
    for (size_t at = comment.find(word); at != std::string::npos; at = comment.find(word, at + 1)) {
      std::fill_n(result.begin() + at, word.size(), '*');
    }
  }
  return result;
}

}  // namespace

int32_t createWordFilterContext(int32_t userId) {
  QEV_HOST_ENTER("online_utility::createWordFilterContext");
  if (!host::findUser(userId)) {
    return kErrorUserNotFound;
  }
  if (host::lockState<Settings>()->outOfContexts) {
    return 0;
  }
  return wordFilter().contexts.add(std::make_shared<int32_t>(userId));
}

int32_t deleteWordFilterContext(int32_t context) {
  QEV_HOST_ENTER_RELIABLE("online_utility::deleteWordFilterContext");
  return wordFilter().contexts.remove(context) ? 0 : kErrorInvalidId;
}

int32_t createWordFilterRequest(int32_t context) {
  QEV_HOST_ENTER("online_utility::createWordFilterRequest");
  return wordFilter().contexts.find(context) ? wordFilter().requests.create() : kErrorInvalidId;
}

int32_t deleteWordFilterRequest(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("online_utility::deleteWordFilterRequest");
  return wordFilter().requests.destroy(handle);
}

int32_t abortWordFilterRequest(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("online_utility::abortWordFilterRequest");
  return wordFilter().requests.abort(handle);
}

int32_t sanitizeComment(int32_t handle, const char* comment, char* sanitized, void* reserved) {
  QEV_HOST_RETURN_IF_FAILED(wordFilter().requests.enter("online_utility::sanitizeComment", handle));
  if (comment == nullptr || sanitized == nullptr || reserved != nullptr) {
    return kErrorInvalidArgument;
  }
  sanitized[masked(comment).copy(sanitized, kMaxCommentLength)] = '\0';
  return 0;
}

}  // namespace qev::inline platform::online_utility

namespace qev::host {

void setFilteredWords(std::vector<std::string> words) {
  lockState<online_utility::Settings>()->words = std::move(words);
}

void setWordFilterOutOfContexts(bool outOfContexts) {
  lockState<online_utility::Settings>()->outOfContexts = outOfContexts;
}

}  // namespace qev::host

// Real HTTP and HTTPS, through libcurl.
#include <curl/curl.h>

#include <array>
#include <utility>

#include "transport.h"

namespace qev::host {
namespace {

constexpr int kAbortPollMilliseconds = 10;
constexpr long kConnectTimeoutSeconds = 30;
constexpr size_t kMaxReplySize = size_t{64} << 20;
constexpr std::array kMethodNames = {"GET", "POST", "PUT", "DELETE"};

template <auto kRelease>
struct Releaser {
  void operator()(auto* object) const { kRelease(object); }
};
using Transfer = std::unique_ptr<CURL, Releaser<curl_easy_cleanup>>;
using TransferSet = std::unique_ptr<CURLM, Releaser<curl_multi_cleanup>>;
using HeaderList = std::unique_ptr<curl_slist, Releaser<curl_slist_free_all>>;

// One content type of the Web API holds a line break, which would end the header on the wire.
std::string unfolded(std::string value) {
  std::erase(value, '\r');
  std::ranges::replace(value, '\n', ' ');
  return value;
}

HeaderList headerListOf(const WebRequest& request) {
  HttpHeaders headers = request.headers;
  headers["X-Api-Group"] = request.apiGroup;
  headers["X-User-Id"] = std::to_string(request.userId);
  // An empty value keeps libcurl from adding the header itself.
  headers["Content-Type"] = request.contentType;
  headers["Expect"] = "";

  curl_slist* list = nullptr;
  for (const auto& [name, value] : headers) {
    list = curl_slist_append(list, (name + ": " + unfolded(value)).c_str());
  }
  return HeaderList(list);
}

size_t appendToBody(char* data, size_t, size_t size, void* reply) {
  std::string& body = static_cast<WebReply*>(reply)->body;
  if (size > kMaxReplySize - body.size()) {
    return 0;
  }
  body.append(data, size);
  return size;
}

void readStatusAndHeaders(CURL* transfer, WebReply& reply) {
  long status = 0;
  curl_easy_getinfo(transfer, CURLINFO_RESPONSE_CODE, &status);
  reply.status = static_cast<int32_t>(status);

  curl_header* header = nullptr;
  while ((header = curl_easy_nextheader(transfer, CURLH_HEADER, -1, header)) != nullptr) {
    reply.headers.emplace(header->name, header->value);
  }
}

// True when the transfer ran to a good end.
bool runUnlessAborted(CURL* transfer, const std::atomic<bool>& aborted) {
  const TransferSet transfers(curl_multi_init());
  if (!transfers || curl_multi_add_handle(transfers.get(), transfer) != CURLM_OK) {
    return false;
  }
  int running = 1;
  while (!aborted && curl_multi_perform(transfers.get(), &running) == CURLM_OK && running > 0) {
    curl_multi_poll(transfers.get(), nullptr, 0, kAbortPollMilliseconds, nullptr);
  }
  int messagesLeft = 0;
  const CURLMsg* outcome = curl_multi_info_read(transfers.get(), &messagesLeft);
  const bool succeeded = outcome != nullptr && outcome->data.result == CURLE_OK;
  curl_multi_remove_handle(transfers.get(), transfer);
  return succeeded;
}

class HttpTransport final : public Transport {
 public:
  HttpTransport(std::string baseUrl, std::string caFile)
      : baseUrl_(std::move(baseUrl)), caFile_(std::move(caFile)) {}

  std::optional<WebReply> exchange(const WebRequest& request,
                                   const std::atomic<bool>& aborted) override {
    const HeaderList headers = headerListOf(request);
    const Transfer transfer(curl_easy_init());
    if (!transfer) {
      return std::nullopt;
    }
    WebReply reply;
    setConnectionOptions(transfer.get());
    setRequestOptions(transfer.get(), request);
    curl_easy_setopt(transfer.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(transfer.get(), CURLOPT_WRITEFUNCTION, appendToBody);
    curl_easy_setopt(transfer.get(), CURLOPT_WRITEDATA, &reply);
    if (!runUnlessAborted(transfer.get(), aborted)) {
      return std::nullopt;
    }
    readStatusAndHeaders(transfer.get(), reply);
    return reply;
  }

 private:
  void setConnectionOptions(CURL* transfer) const {
    curl_easy_setopt(transfer, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(transfer, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(transfer, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(transfer, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(transfer, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(transfer, CURLOPT_NOSIGNAL, 1L);
    if (!caFile_.empty()) {
      curl_easy_setopt(transfer, CURLOPT_CAINFO, caFile_.c_str());
    }
  }

  void setRequestOptions(CURL* transfer, const WebRequest& request) const {
    curl_easy_setopt(transfer, CURLOPT_URL, (baseUrl_ + request.path).c_str());
    curl_easy_setopt(transfer, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(transfer, CURLOPT_CUSTOMREQUEST,
                     kMethodNames.at(static_cast<size_t>(request.method)));
    const bool expectsBody =
        request.method == web_api::Method::kPost || request.method == web_api::Method::kPut;
    if (expectsBody || !request.body.empty()) {
      curl_easy_setopt(transfer, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(transfer, CURLOPT_POSTFIELDS, request.body.data());
    }
  }

  const std::string baseUrl_;
  const std::string caFile_;
};

}  // namespace

std::shared_ptr<Transport> makeHttpTransport(std::string baseUrl, std::string caFile) {
  static const CURLcode initialized = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (initialized != CURLE_OK) {
    return nullptr;
  }
  return std::make_shared<HttpTransport>(std::move(baseUrl), std::move(caFile));
}

}  // namespace qev::host

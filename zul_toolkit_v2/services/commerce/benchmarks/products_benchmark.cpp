// What reading a category's products costs beyond parsing the reply: the exchange, and allocating
// and filling a record of over 11 KiB for each. Two sizes show that the cost is linear.
#include <cstdlib>
#include <string>

#include "comparison.h"
#include "core/json_allocator.h"
#include "qev/host/online.h"
#include "qev/toolkit/commerce.h"
#include "qev/toolkit/core.h"

namespace qev::toolkit::zul {
namespace {

constexpr int32_t kUser = 100;
constexpr double kTarget = 0.5;

constexpr const char* kProduct = R"({"container_type":"product","label":"EXPANSIONPACK001",
"name":"The Sunken City","provider_name":"A Studio","release_date":"2024-02-29T12:34:56Z",
"long_desc":"Dive below the harbour and explore six new districts, with a story of their own.",
"images":[{"type":2,"url":"https://store.example/wide.png"},
{"type":1,"url":"https://store.example/main.png"}],"star_rating":{"total":1234,"score":4.5},
"content_rating":{"rating_system":"AGES","url":"https://store.example/12.png",
"descriptors":[{"name":"Mild peril","url":"https://store.example/peril.png"}]},
"content_descriptors":[{"name":"Online play","url":"https://store.example/online.png"}],
"skus":[{"type":"standard","annotation":0,"label":"U001","name":"Full game","price":1999,
"display_price":"19.99","original_price":2499,"display_original_price":"24.99",
"is_vantor_price":false,"product_id":"EXPANSIONPACK001","id":"EXPANSIONPACK001-U001",
"use_count":0}]})";

// Starts the toolkit and a server with the reply ready, for as long as `measure` runs.
template <class Measure>
void withStore(size_t numProducts, Measure measure) {
  std::string reply = R"([{"container_type":"category","links":[)";
  for (size_t index = 0; index < numProducts; ++index) {
    reply.append(index == 0 ? "" : ",").append(kProduct);
  }
  reply += "]}]";
  host::addSignedInUser(kUser, {.accountId = 1001});
  host::addRoute(web_api::Method::kGet, "/", host::WebReply{.body = reply});

  InitParams params;
  params.memoryPools.jsonPoolSize = 32 * MemoryPools::kMiB;  // 1,024 products exceed the default
  params.callbackInfo.callback = [](const CallbackEvent*) {};
  params.allocator = {std::malloc, std::free};
  params.requestDefaults = {.userId = kUser, .async = false};
  Core::initialize(params);
  measure(reply);
  Core::terminate();
  host::resetOnline();
}

// The pools are freshly mapped, so the first run mostly measures the system's page faults.
template <class Run>
void timeWarmedUp(benchmark::State& state, Run run) {
  bool succeeded = run();
  for (auto _ : state) {
    succeeded &= run();
  }
  if (!succeeded) {
    state.SkipWithError("the reply was not read");
  }
}

template <size_t kNumProducts>
void readProducts(benchmark::State& state) {
  withStore(kNumProducts, [&](const std::string&) {
    const CommerceGetProductsRequest request;
    Response<CommerceProducts> response;
    timeWarmedUp(state, [&] {
      return commerceGetProducts(request, &response) == kOk &&
             response.get()->products.size() == kNumProducts;
    });
  });
}

template <size_t kNumProducts>
void parseReply(benchmark::State& state) {
  withStore(kNumProducts, [&](const std::string& text) {
    timeWarmedUp(state, [&] {
      Json::Value reply;
      return JsonAllocator::parse(text, &reply) == kOk;
    });
  });
}

[[maybe_unused]] const bool registered[] = {
    bench::compare("toolkit/products-vs-parse/128", kTarget, readProducts<128>, parseReply<128>),
    bench::compare("toolkit/products-vs-parse/1024", kTarget, readProducts<1024>, parseReply<1024>),
};

}  // namespace
}  // namespace qev::toolkit::zul

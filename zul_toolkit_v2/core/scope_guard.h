#pragma once

#include <utility>

namespace qev::toolkit::zul {

// Releases something on every path out of a scope, unless dismissed.
//
//   ScopeGuard deleteHandle([&] { web_api::deleteHandle(context, handle); });
template <class Release>
class ScopeGuard {
 public:
  explicit ScopeGuard(Release release) : release_(std::move(release)) {}
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

  ~ScopeGuard() {
    if (armed_) {
      release_();
    }
  }

  void dismiss() { armed_ = false; }

  // For a caller that wants the result of the release.
  auto releaseNow() {
    dismiss();
    return release_();
  }

 private:
  Release release_;
  bool armed_ = true;
};

}  // namespace qev::toolkit::zul

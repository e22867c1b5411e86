#pragma once

namespace qev::host {

// The one instance of T. It is never destroyed, because libraries call the platform from their own
// exit-time destructors.
template <typename T>
T& immortal() {
  static T* const instance = new T;
  return *instance;
}

}  // namespace qev::host

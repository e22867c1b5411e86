#pragma once

namespace qev::Json {

// Holds a static object that is never destroyed. The host's Initializer may itself be a static, and
// terminate the library after this library's own statics would have gone.
template <typename T>
union Immortal {
  constexpr Immortal() : object() {}
  ~Immortal() {}

  T object;
};

}  // namespace qev::Json

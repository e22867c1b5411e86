// What the root of a tree holds for the whole tree.
#pragma once

#include <tuple>
#include <type_traits>

#include "allocation.h"
#include "library_state.h"

namespace qev::Json {

struct TreeContext {
  TreeContext() = default;
  TreeContext(const TreeContext&) = delete;
  TreeContext& operator=(const TreeContext&) = delete;
  ~TreeContext() {
    destroy(nullValue);
    std::apply([](auto*... record) { (destroy(record), ...); }, records);
  }

  template <typename Function>
  Callback<Function> get() const {
    if constexpr (std::is_same_v<Function, NullAccessCallback>) {
      return nullAccess;
    } else {
      const auto* record = std::get<Callback<Function>*>(records);
      return record ? *record : Callback<Function>{};
    }
  }

  // Allocates the record on first use; null when that fails.
  template <typename Function>
  Callback<Function>* slot() {
    if constexpr (std::is_same_v<Function, NullAccessCallback>) {
      return &nullAccess;
    } else {
      auto*& record = std::get<Callback<Function>*>(records);
      if (!record) {
        record = create<Callback<Function>>();
      }
      return record;
    }
  }

  Callback<NullAccessCallback> nullAccess;
  // What failed lookups return. Its parent is the root, so the tree's callbacks serve it too. Null
  // if it could not be allocated.
  Value* nullValue = nullptr;
  std::tuple<Callback<TypeMismatchCallback>*, Callback<SpecialFloatCallback>*,
             Callback<ErrorCallback>*>
      records{};
};

}  // namespace qev::Json

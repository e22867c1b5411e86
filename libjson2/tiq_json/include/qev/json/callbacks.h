// The four callbacks. Each can be set on the root of a tree (Value) or for all trees (Initializer),
// and the tree's is asked first.
//
// One callback runs at a time in the whole process; other threads that need one wait. A callback
// may use the library, but what it does triggers no further callbacks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qev::Json {

class String;
class Value;
enum class ValueType : uint32_t;

// A typed getter met a null value. Returns the value to read instead, which must outlive the use of
// the getter's result, or null for the getter's default.
using NullAccessCallback = const Value* (*)(ValueType expected, const Value* parent,
                                            void* userData);

// The same for a value of any other kind, and for null values that no NullAccessCallback serves.
using TypeMismatchCallback = const Value* (*)(ValueType expected, const Value* value,
                                              const Value* parent, void* userData);

// The operations that a SpecialFloatCallback is asked about.
inline constexpr int32_t kSpecialFloatSerializing = 0;
inline constexpr int32_t kSpecialFloatStoring = 1;

// Returns what to store or write in place of `number`, which is NaN or infinite. Setting `*reject`
// fails the operation; `reject` is null when the operation has no result to fail with.
using SpecialFloatCallback = Value (*)(int32_t operation, const Value* parent, void* userData,
                                       bool* reject, double number);

// A lookup on `value` found nothing. Exactly one of `key` and `index` is non-null.
using ErrorCallback = void (*)(int32_t code, const String* key, const size_t* index,
                               const Value* parent, const Value* value, void* userData);

}  // namespace qev::Json

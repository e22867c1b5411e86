// The node of every JSON tree.
//
//   uint64_t total = reply["totalResults"].getUInteger();           // 0 if absent or no integer
//   const char* name = reply["user"]["onlineId"].getString().c_str();  // "" likewise
//
//   Json::Value body(Json::ValueType::kObject);
//   (*body.getObjectPointer())["status"] = "online";
//   Json::String text;
//   body.serialize(text);
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "qev/json/callbacks.h"
#include "qev/json/string.h"

namespace qev::Json {

class Array;
class Object;
struct TreeContext;

enum class ValueType : uint32_t {
  kNull = 0,
  kBoolean = 1,
  kInteger = 2,   // int64_t; the parser uses it for negative integers only
  kUInteger = 3,  // uint64_t
  kReal = 4,      // double
  kString = 5,
  kArray = 6,
  kObject = 7,
};

// Receives serialized text. A negative result stops the serialization and becomes its result.
using SinkFunction = int32_t (*)(String& text, void* userData);

// Owns its payload, and through it its whole subtree. Every copy is deep, and leaves behind the
// source's place in its tree and its callbacks.
class Value {
 public:
  // A value whose content cannot be allocated is null.
  constexpr Value() = default;
  Value(ValueType type) { setType(type); }  // false, 0 or empty
  Value(bool boolean) { set(boolean); }
  Value(int64_t integer) { set(integer); }
  Value(uint64_t integer) { set(integer); }
  Value(double number) { set(number); }
  Value(const char* text) { set(text); }  // null reads as ""
  Value(const String& string) { set(string); }
  Value(const Array& array) { set(array); }
  Value(const Object& object) { set(object); }
  Value(const Value& other) { set(other); }
  ~Value();

  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): set() does.
  Value& operator=(const Value& other) {
    set(other);
    return *this;
  }

  // The source may lie anywhere in this value's tree. The value stays as it was when the source has
  // no storage or memory runs out.
  void set(bool boolean);
  void set(int64_t integer);
  void set(uint64_t integer);
  void set(double number) { setReal(number, nullptr); }
  void set(const char* text);
  void set(const String& string);
  void set(const Array& array);
  void set(const Object& object);
  void set(const Value& other);
  // In parameter mode NaN and the infinities go to the special-float callback, or else follow the
  // special-float mode. `result` may be null. It is written only when the callback rejects, with
  // QEV_JSON_ERROR_SPECIAL_FLOAT_REJECTED; what the callback returned is stored even then.
  void setReal(double number, int32_t* result);
  // Makes this an empty value of `type`, unless it has that type already. False, with the value
  // left null, when memory runs out.
  bool setType(ValueType type);
  void clear();
  // Exchanges the contents by copying them. Nothing changes when memory runs out or when one of the
  // two contains the other.
  void swap(Value& other);

  ValueType getType() const { return type_; }
  // The number of elements or members; 0 for the other kinds.
  size_t count() const;

  // On a value of another kind these ask the callbacks for a substitute, and without one give
  // false, 0 or something empty. Both integer getters read the 64 bits of either integer kind;
  // getReal() does not accept integers.
  const bool& getBoolean() const;
  const int64_t& getInteger() const;
  const uint64_t& getUInteger() const;
  const double& getReal() const;
  const String& getString() const;
  const Array& getArray() const;
  const Object& getObject() const;

  // The payload, or null on a value of another kind. No callback is asked.
  const bool* getBooleanPointer() const { return ifType(ValueType::kBoolean, &payload_.boolean); }
  const int64_t* getIntegerPointer() const { return isInteger() ? &payload_.integer : nullptr; }
  const uint64_t* getUIntegerPointer() const { return isInteger() ? &payload_.uinteger : nullptr; }
  const double* getRealPointer() const { return ifType(ValueType::kReal, &payload_.real); }
  const String* getStringPointer() const { return ifType(ValueType::kString, payload_.string); }
  const Array* getArrayPointer() const { return ifType(ValueType::kArray, payload_.array); }
  const Object* getObjectPointer() const { return ifType(ValueType::kObject, payload_.object); }
  bool* getBooleanPointer() { return writable(std::as_const(*this).getBooleanPointer()); }
  int64_t* getIntegerPointer() { return writable(std::as_const(*this).getIntegerPointer()); }
  uint64_t* getUIntegerPointer() { return writable(std::as_const(*this).getUIntegerPointer()); }
  double* getRealPointer() { return writable(std::as_const(*this).getRealPointer()); }
  String* getStringPointer() { return writable(std::as_const(*this).getStringPointer()); }
  Array* getArrayPointer() { return writable(std::as_const(*this).getArrayPointer()); }
  Object* getObjectPointer() { return writable(std::as_const(*this).getObjectPointer()); }

  // A boolean's value, or else that of the type-mismatch callback's substitute. Without one,
  // everything is true except null, zero and the empty string.
  bool toBoolean() const;

  // The member with this key. A failed lookup tells the error callback and returns a null value, so
  // lookups can be chained; a chain reports only its first failure.
  const Value& at(const char* key) const;
  const Value& at(const String& key) const;
  const Value& operator[](const char* key) const { return at(key); }
  const Value& operator[](const String& key) const { return at(key); }
  // The element at this position, or an object's member in key order. This walks from the front, so
  // iterate over getArray() rather than index in a loop.
  const Value& at(size_t index) const;
  const Value& operator[](size_t index) const { return at(index); }
  // A literal 0 is an index, not a null key.
  const Value& at(std::integral auto index) const { return at(static_cast<size_t>(index)); }
  const Value& operator[](std::integral auto index) const { return at(index); }

  // The same searches, but null and no report when they find nothing.
  const Value* find(const char* key) const;
  const Value* find(const String& key) const;
  const Value* elementAt(size_t index) const;
  Value* find(const char* key) { return writable(std::as_const(*this).find(key)); }
  Value* find(const String& key) { return writable(std::as_const(*this).find(key)); }
  Value* elementAt(size_t index) { return writable(std::as_const(*this).elementAt(index)); }

  const Value& root() const;
  Value& root() { return *writable(&std::as_const(*this).root()); }

  // The callbacks of the tree whose root this is. A later call replaces the function, and null
  // removes it. QEV_JSON_ERROR_NOT_ROOT, QEV_JSON_ERROR_NOT_INITIALIZED or QEV_JSON_ERROR_NOMEM.
  int32_t setNullAccessCallback(NullAccessCallback function, void* userData);
  int32_t setTypeMismatchCallback(TypeMismatchCallback function, void* userData);
  // Also QEV_JSON_ERROR_PARAMETER_MODE_REQUIRED.
  int32_t setSpecialFloatCallback(SpecialFloatCallback function, void* userData);
  int32_t setErrorCallback(ErrorCallback function, void* userData);

  // Writes compact JSON, members in key order. The text comes in pieces, one ending at each scalar,
  // bracket and brace. Returns the last sink result, QEV_JSON_ERROR_NOT_INITIALIZED,
  // QEV_JSON_ERROR_NOMEM or QEV_JSON_ERROR_SPECIAL_FLOAT_REJECTED.
  //
  // Appends the text to `out`, and shows `out` to `progress` after each piece.
  int32_t serialize(String& out, SinkFunction progress, void* userData) const;
  int32_t serialize(String& out) const { return serialize(out, nullptr, nullptr); }
  // Hands each piece to `output`; QEV_JSON_ERROR_INVALID_ARGUMENT if that is null.
  int32_t serialize(SinkFunction output, void* userData) const;
  // What the three are built on: appends each piece to `scratch` and calls `sink`, which empties
  // it.
  int32_t writeTo(String& scratch, SinkFunction sink, void* sinkData) const;

  // Appends a scalar's JSON text, a string's raw bytes, or the word "array" or "object". False when
  // memory runs out. Outside parameter mode a double below 2^31 has only single precision and six
  // decimals, an infinity is 2147483647 with its sign, and NaN is null.
  bool toText(String& buffer) const;

  // The last two are for code that builds trees; the containers and the parser call them.
  //
  // Links this value below `parent`, which drops its callbacks. Null makes it a root with a context
  // of its own, which can fail with QEV_JSON_ERROR_NOMEM.
  int32_t setParent(Value* parent);
  // Takes the content and the parent of `source`, which is left null and without one. A double is
  // stored as set(double) stores it, so in parameter mode a NaN or an infinity goes through the
  // special-float mode and callback again. Does nothing when either has a context or one contains
  // the other.
  void moveFrom(Value& source);

 private:
  friend struct Internals;

  union Payload {
    uint64_t uinteger = 0;
    int64_t integer;
    bool boolean;
    double real;
    String* string;
    Array* array;
    Object* object;
  };

  template <typename T>
  static T* writable(const T* pointer) {
    return const_cast<T*>(pointer);
  }
  template <typename T>
  const T* ifType(ValueType type, const T* payload) const {
    return type_ == type ? payload : nullptr;
  }
  bool isInteger() const { return type_ == ValueType::kInteger || type_ == ValueType::kUInteger; }
  bool isRelatedTo(const Value& other) const;

  template <typename Handle>
  Handle* createHandle();
  template <typename Handle>
  bool replaceWithCopy(const Handle& source, ValueType type, Handle* Payload::*slot);
  bool replaceWithCopy(const Value& source);
  bool storeSpecialFloat(double number, int32_t* result);
  void takeContent(Value& source);
  Value* dismantle();
  void freePayload();

  template <typename T>
  const T& read(const T* (Value::*getPointer)() const, ValueType expected, const T& fallback) const;
  const Value* requestSubstitute(ValueType expected) const;
  void reportError(int32_t code, const String* key, const size_t* index) const;
  const Value& fallbackNull() const;

  template <typename Function>
  int32_t setCallback(Function function, void* userData);

  Value* parent_ = nullptr;
  TreeContext* context_ = nullptr;  // only ever on a root
  Payload payload_;
  ValueType type_ = ValueType::kNull;
};
static_assert(sizeof(Value) == 32);

// Appends `string` in quotes, escaping the quote, both slashes, control bytes and 0x7F. False when
// memory runs out.
bool writeEscapedString(String& buffer, const String& string);

// Appends the special-float mode's text for `number`. False, with nothing written, when there is
// none: for a finite number, and outside parameter mode.
bool writeSpecialFloat(double number, String& buffer);

}  // namespace qev::Json

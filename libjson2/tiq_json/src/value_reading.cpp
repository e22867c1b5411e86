// The typed getters and the lookups of Value, which never fail.
#include "callback_scope.h"
#include "internals.h"
#include "qev/json/errors.h"
#include "qev/json/value.h"
#include "tree_context.h"

namespace qev::Json {
namespace {

// The getters return references, so their last-resort values need static storage. A literal passed
// to read() would die with the call and leave the caller a dangling reference.
constexpr bool kDefaultBoolean = false;
constexpr int64_t kDefaultInteger = 0;
constexpr uint64_t kDefaultUInteger = 0;
constexpr double kDefaultReal = 0.0;

// The result of a failed lookup reports nothing itself, so a chain of lookups reports once.
ResolvedCallback<ErrorCallback> errorCallbackFor(const Value& value, const CallbackScope& scope) {
  const auto callback = scope.resolve<ErrorCallback>(value);
  if (!callback) {
    return {};
  }
  const TreeContext* context = Internals::context(value.root());
  const bool isTreeNull = context && &value == context->nullValue;
  // sharedNull() is muted for a global callback, which would otherwise hear of both steps in a
  // chain such as value["x"]["y"].
  if (isTreeNull || (callback.isGlobal && &value == &sharedNull())) {
    return {};
  }
  return callback;
}

int32_t missingKeyCode(const Value& value) {
  return value.getObjectPointer() ? QEV_JSON_ERROR_KEY_NOT_FOUND : QEV_JSON_ERROR_NOT_AN_OBJECT;
}

}  // namespace

// Scalars and null count 0, which is why elementAt() can reject them with its range check alone.
size_t Value::count() const {
  if (const Array* array = getArrayPointer()) {
    return array->size();
  }
  const Object* object = getObjectPointer();
  return object ? object->size() : 0;
}

template <typename T>
const T& Value::read(const T* (Value::*getPointer)() const, ValueType expected,
                     const T& fallback) const {
  // A matching type returns here without consulting a callback.
  if (const T* payload = (this->*getPointer)()) {
    return *payload;
  }
  const Value* substitute = requestSubstitute(expected);
  // The substitute is read through the same pointer getter, so one of the wrong type gives the
  // fallback instead of a second callback. The reference returned may point into the substitute,
  // which therefore has to outlive the caller's use of it.
  const T* payload = substitute ? (substitute->*getPointer)() : nullptr;
  return payload ? *payload : fallback;
}

// Both of the tree's callbacks come before either global one.
const Value* Value::requestSubstitute(ValueType expected) const {
  const CallbackScope scope;
  const auto mismatch = scope.resolve<TypeMismatchCallback>(*this);
  if (type_ == ValueType::kNull) {
    const auto nullAccess = scope.resolve<NullAccessCallback>(*this);
    // A null prefers the null-access callback, except when that one is global and the mismatch
    // callback is the tree's own: then the mismatch callback answers.
    if (nullAccess && (!nullAccess.isGlobal || mismatch.isGlobal)) {
      return nullAccess.function(expected, parent_, nullAccess.userData);
    }
  }
  return mismatch ? mismatch.function(expected, this, parent_, mismatch.userData) : nullptr;
}

const bool& Value::getBoolean() const {
  return read(&Value::getBooleanPointer, ValueType::kBoolean, kDefaultBoolean);
}

const int64_t& Value::getInteger() const {
  return read(&Value::getIntegerPointer, ValueType::kInteger, kDefaultInteger);
}

const uint64_t& Value::getUInteger() const {
  return read(&Value::getUIntegerPointer, ValueType::kUInteger, kDefaultUInteger);
}

const double& Value::getReal() const {
  return read(&Value::getRealPointer, ValueType::kReal, kDefaultReal);
}

const String& Value::getString() const {
  return read(&Value::getStringPointer, ValueType::kString, shared.object.emptyString);
}

const Array& Value::getArray() const {
  return read(&Value::getArrayPointer, ValueType::kArray, shared.object.emptyArray);
}

const Object& Value::getObject() const {
  return read(&Value::getObjectPointer, ValueType::kObject, shared.object.emptyObject);
}

// Unlike getBoolean(), this converts other types, but a substitute from the mismatch callback
// takes precedence over the conversion.
bool Value::toBoolean() const {
  if (type_ == ValueType::kBoolean) {
    return payload_.boolean;
  }
  const CallbackScope scope;
  if (const auto mismatch = scope.resolve<TypeMismatchCallback>(*this)) {
    if (const Value* substitute =
            mismatch.function(ValueType::kBoolean, this, parent_, mismatch.userData)) {
      // A substitute that is not a boolean goes through getBoolean() and its callbacks in turn; it
      // is not converted.
      return substitute->getBoolean();
    }
  }
  switch (type_) {
    case ValueType::kInteger:
    case ValueType::kUInteger:
      // One test serves both integer types, because a negative number such as -1 is also non-zero
      // when read as unsigned.
      return payload_.uinteger != 0;
    case ValueType::kReal:
      return payload_.real != 0.0;
    case ValueType::kString:
      // The content is not interpreted, so the string "false" gives true.
      return !payload_.string->empty();
    default:
      // Containers count as true without a look at their size, and null as false.
      return isContainer(*this);
  }
}

const Value* Value::find(const char* key) const {
  const Object* object = getObjectPointer();
  if (!object) {
    return nullptr;
  }
  const Object::const_iterator member = object->find(key);
  return member == object->end() ? nullptr : &member->value;
}

// A key without storage matches nothing, not even a member with an empty key.
const Value* Value::find(const String& key) const {
  return key.hasStorage() ? find(key.c_str()) : nullptr;
}

const Value* Value::elementAt(size_t index) const {
  if (index >= count()) {
    return nullptr;
  }
  if (const Array* array = getArrayPointer()) {
    return &*array->begin().advance(index);
  }
  // The index passed the range check and the value is no array, so it must be an object and
  // reading payload_.object is valid. Members are numbered in iteration order.
  return &payload_.object->begin().advance(index)->value;
}

const Value& Value::at(const char* key) const {
  if (const Value* member = find(key)) {
    return *member;
  }
  // Only a callback needs the key as a String, so without one a lookup allocates nothing.
  if (errorCallbackFor(*this, CallbackScope())) {
    // The scope made in the condition has ended by now; reportError() opens its own and resolves
    // the callback again.
    const String missingKey(key);
    reportError(missingKeyCode(*this), &missingKey, nullptr);
  }
  return fallbackNull();
}

const Value& Value::at(const String& key) const {
  if (!key.hasStorage()) {
    // A key that has no storage is answered silently: no callback hears of it, and the tree's own
    // null is not used.
    return sharedNull();
  }
  if (const Value* member = find(key)) {
    return *member;
  }
  reportError(missingKeyCode(*this), &key, nullptr);
  return fallbackNull();
}

const Value& Value::at(size_t index) const {
  if (const Value* element = elementAt(index)) {
    return *element;
  }
  reportError(
      isContainer(*this) ? QEV_JSON_ERROR_INDEX_OUT_OF_RANGE : QEV_JSON_ERROR_NOT_A_CONTAINER,
      nullptr, &index);
  return fallbackNull();
}

void Value::reportError(int32_t code, const String* key, const size_t* index) const {
  const CallbackScope scope;
  if (const auto callback = errorCallbackFor(*this, scope)) {
    callback.function(code, key, index, parent_, this, callback.userData);
  }
}

// The tree's null is preferred, as errorCallbackFor() recognises it by address and so keeps later
// lookups in the chain quiet.
const Value& Value::fallbackNull() const {
  const TreeContext* context = root().context_;
  return context && context->nullValue ? *context->nullValue : sharedNull();
}

}  // namespace qev::Json

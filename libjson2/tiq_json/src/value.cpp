// The life of a Value: its setters, its payload and its place in a tree.
#include "qev/json/value.h"

#include "allocation.h"
#include "callback_scope.h"
#include "internals.h"
#include "list.h"
#include "qev/json/byte_string.h"
#include "qev/json/errors.h"
#include "special_float.h"
#include "tree.h"
#include "tree_context.h"

namespace qev::Json {

Value::~Value() {
  clear();
  if (context_ && library.config) {
    destroy(context_);
  }
}

// An empty String, Array or Object for this value to hold; null unless it has storage.
template <typename Handle>
Handle* Value::createHandle() {
  auto* handle = create<Handle>();
  if (!handle || !handle->hasStorage()) {
    destroy(handle);
    return nullptr;
  }
  if constexpr (!std::is_same_v<Handle, String>) {
    Internals::body(*handle).owner = this;
  }
  return handle;
}

bool Value::setType(ValueType type) {
  if (type == type_) {
    return true;
  }
  if (this == &sharedNull()) {
    return false;
  }
  clear();
  bool created = true;
  switch (type) {
    case ValueType::kString:
      payload_.string = createHandle<String>();
      created = payload_.string != nullptr;
      break;
    case ValueType::kArray:
      payload_.array = createHandle<Array>();
      created = payload_.array != nullptr;
      break;
    case ValueType::kObject:
      payload_.object = createHandle<Object>();
      created = payload_.object != nullptr;
      break;
    default:
      payload_ = {};  // false, 0 and 0.0 alike
      break;
  }
  type_ = created ? type : ValueType::kNull;
  return created;
}

// Climbs back by parent links instead of recursing, so no tree is too deep to destroy. The links
// are set on the way down because setParent() lets a caller change them.
void Value::clear() {
  Value* current = this;
  while (type_ != ValueType::kNull) {
    if (Value* nested = current->dismantle()) {
      nested->parent_ = current;
      current = nested;
    } else {
      current->freePayload();
      current = current->parent_;
    }
  }
}

// Destroys children up to the next one that is a container, and returns that.
Value* Value::dismantle() {
  switch (type_) {
    case ValueType::kArray:
      return Internals::body(*payload_.array).dismantle();
    case ValueType::kObject:
      return Internals::body(*payload_.object).dismantle();
    default:
      return nullptr;
  }
}

void Value::freePayload() {
  switch (std::exchange(type_, ValueType::kNull)) {
    case ValueType::kString:
      destroy(payload_.string);
      break;
    case ValueType::kArray:
      destroy(payload_.array);
      break;
    case ValueType::kObject:
      destroy(payload_.object);
      break;
    default:
      break;
  }
}

void Value::set(bool boolean) {
  if (setType(ValueType::kBoolean)) {
    payload_.boolean = boolean;
  }
}

void Value::set(int64_t integer) {
  if (setType(ValueType::kInteger)) {
    payload_.integer = integer;
  }
}

void Value::set(uint64_t integer) {
  if (setType(ValueType::kUInteger)) {
    payload_.uinteger = integer;
  }
}

void Value::setReal(double number, int32_t* result) {
  if (isSpecialFloat(number) && storeSpecialFloat(number, result)) {
    return;
  }
  if (setType(ValueType::kReal)) {
    payload_.real = number;
  }
}

// False when the number is to be stored as the double that it is.
bool Value::storeSpecialFloat(double number, int32_t* result) {
  const CallbackScope scope;
  if (const auto callback = scope.resolve<SpecialFloatCallback>(*this)) {
    bool rejected = false;
    set(callback.function(kSpecialFloatStoring, parent_, callback.userData,
                          result ? &rejected : nullptr, number));
    if (rejected) {
      *result = QEV_JSON_ERROR_SPECIAL_FLOAT_REJECTED;
    }
    return true;
  }
  if (library.specialFloatMode == SpecialFloatMode::kString) {
    set(specialFloatName(number));
  } else if (library.specialFloatMode == SpecialFloatMode::kNull) {
    clear();
  }
  return library.specialFloatMode != SpecialFloatMode::kDouble;
}

// The old payload goes last, since the source may lie inside it. A handle of the same kind is kept,
// so that references to it stay good.
template <typename Handle>
bool Value::replaceWithCopy(const Handle& source, ValueType type, Handle* Payload::*slot) {
  if (!source.hasStorage() || this == &sharedNull()) {
    return false;
  }
  Handle* copy = createHandle<Handle>();
  if (!copy || !copy->assign(source)) {
    destroy(copy);
    return false;
  }
  if (type_ == type) {
    Internals::swapStorage(*(payload_.*slot), *copy);
    destroy(copy);
  } else {
    clear();
    payload_.*slot = copy;
    type_ = type;
  }
  return true;
}

bool Value::replaceWithCopy(const Value& source) {
  const Payload payload = source.payload_;
  switch (source.type_) {
    case ValueType::kString:
      return replaceWithCopy(*payload.string, ValueType::kString, &Payload::string);
    case ValueType::kArray:
      return replaceWithCopy(*payload.array, ValueType::kArray, &Payload::array);
    case ValueType::kObject:
      return replaceWithCopy(*payload.object, ValueType::kObject, &Payload::object);
    case ValueType::kReal:
      set(payload.real);
      return this != &sharedNull();
    default:
      if (!setType(source.type_)) {
        return false;
      }
      if (type_ != ValueType::kNull) {
        payload_ = payload;
      }
      return true;
  }
}

void Value::set(const char* text) {
  if (String copy; copy.assign(text, strlen(text))) {
    set(copy);
  }
}

void Value::set(const String& string) {
  replaceWithCopy(string, ValueType::kString, &Payload::string);
}

void Value::set(const Array& array) { replaceWithCopy(array, ValueType::kArray, &Payload::array); }

void Value::set(const Object& object) {
  replaceWithCopy(object, ValueType::kObject, &Payload::object);
}

void Value::set(const Value& other) {
  if (this != &other) {
    replaceWithCopy(other);
  }
}

void Value::swap(Value& other) {
  Value original;
  if (isRelatedTo(other) || !original.replaceWithCopy(*this) || !replaceWithCopy(other)) {
    return;
  }
  if (!other.replaceWithCopy(original)) {
    takeContent(original);
  }
}

void Value::moveFrom(Value& source) {
  if (context_ || source.context_ || isRelatedTo(source) || this == &sharedNull()) {
    return;
  }
  if (source.type_ == ValueType::kReal) {
    // Stored anew rather than taken, so that a special float meets the rules for storing one here
    // too. Its kind is then whatever those rules chose, not necessarily the source's.
    clear();
    set(source.payload_.real);
    source.clear();
  } else {
    takeContent(source);
  }
  parent_ = std::exchange(source.parent_, nullptr);
}

// Leaves `source` null, and cannot fail.
void Value::takeContent(Value& source) {
  if (this == &sharedNull()) {
    return;
  }
  clear();
  payload_ = std::exchange(source.payload_, {});
  type_ = std::exchange(source.type_, ValueType::kNull);
  if (const Array* array = getArrayPointer()) {
    Internals::body(*array).setOwner(this);
  } else if (const Object* object = getObjectPointer()) {
    Internals::body(*object).setOwner(this);
  }
}

// Whether the two are the same value, or one lies inside the other.
bool Value::isRelatedTo(const Value& other) const {
  const auto liesIn = [](const Value* inner, const Value* outer) {
    while (inner && inner != outer) {
      inner = inner->parent_;
    }
    return inner != nullptr;
  };
  return liesIn(this, &other) || liesIn(&other, this);
}

const Value& Value::root() const {
  const Value* value = this;
  while (value->parent_) {
    value = value->parent_;
  }
  return *value;
}

int32_t Value::setParent(Value* parent) {
  if (parent) {
    if (this != &sharedNull()) {
      parent_ = parent;
      destroy(std::exchange(context_, nullptr));
    }
    return 0;
  }
  parent_ = nullptr;
  if (context_) {
    return 0;
  }
  context_ = create<TreeContext>();
  Value* nullValue = context_ ? create<Value>() : nullptr;
  if (!nullValue) {
    return QEV_JSON_ERROR_NOMEM;
  }
  nullValue->parent_ = this;
  context_->nullValue = nullValue;
  return 0;
}

template <typename Function>
int32_t Value::setCallback(Function function, void* userData) {
  if (parent_) {
    return QEV_JSON_ERROR_NOT_ROOT;
  }
  if (!library.initialized) {
    return QEV_JSON_ERROR_NOT_INITIALIZED;
  }
  if (std::is_same_v<Function, SpecialFloatCallback> && !library.parameterMode) {
    return QEV_JSON_ERROR_PARAMETER_MODE_REQUIRED;
  }
  Callback<Function>* slot = setParent(nullptr) == 0 ? context_->slot<Function>() : nullptr;
  if (!slot) {
    return QEV_JSON_ERROR_NOMEM;
  }
  *slot = {function, userData};
  return 0;
}

int32_t Value::setNullAccessCallback(NullAccessCallback function, void* userData) {
  return setCallback(function, userData);
}

int32_t Value::setTypeMismatchCallback(TypeMismatchCallback function, void* userData) {
  return setCallback(function, userData);
}

int32_t Value::setSpecialFloatCallback(SpecialFloatCallback function, void* userData) {
  return setCallback(function, userData);
}

int32_t Value::setErrorCallback(ErrorCallback function, void* userData) {
  return setCallback(function, userData);
}

}  // namespace qev::Json

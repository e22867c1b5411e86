/*
 * Keeps a table of registered objects, each a type and an address under an id, and lets the host
 * list what is registered at the moment.
 */
#include "qev/platform/harlox.h"

#include "qev/host/kernel.h"
#include "support/entry.h"
#include "support/handle_table.h"
#include "support/immortal.h"

namespace qev::inline platform::harlox {
namespace {

struct Objects : host::HandleTable<host::RegisteredObject, uint32_t> {
  Objects() : HandleTable("harlox::object") {}
};

Objects& objects() { return host::immortal<Objects>(); }

}  // namespace

int32_t registerObject(uint32_t* objectId, ObjectType type, const void* address) {
  QEV_HOST_ENTER("harlox::registerObject");
  const host::RegisteredObject object{type, address};
  *objectId = objects().add(std::make_shared<host::RegisteredObject>(object));
  return 0;
}

int32_t unregisterObject(uint32_t objectId) {
  QEV_HOST_ENTER_RELIABLE("harlox::unregisterObject");
  // An id that was never given out, or was already unregistered, gives kErrorUnknownObject.
  return objects().remove(objectId) != nullptr ? 0 : kErrorUnknownObject;
}

}  // namespace qev::inline platform::harlox

namespace qev::host {

// Copies the entries, so the result stays as it is when objects are unregistered later. The
// addresses in it are as registered; nothing here reads or owns what they point to.
std::vector<RegisteredObject> registeredObjects() {
  std::vector<RegisteredObject> objects;
  for (const auto& [id, object] : harlox::objects().snapshot()) {
    objects.push_back(*object);
  }
  return objects;
}

}  // namespace qev::host

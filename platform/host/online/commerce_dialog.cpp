#include "qev/platform/commerce_dialog.h"

#include "qev/host/store.h"
#include "stand_in.h"

namespace qev::inline platform::commerce_dialog {
namespace {

struct StoreIcon {
  std::optional<uint32_t> position;
};

std::optional<host::StorePage> accept(const Parameter* parameter) {
  if (parameter == nullptr || !host::isStamped(parameter->header) ||
      parameter->size != sizeof(Parameter) || parameter->mode > Mode::kJoinVantor ||
      (parameter->targets == nullptr) != (parameter->numTargets == 0)) {
    return std::nullopt;
  }
  return host::StorePage{
      .mode = parameter->mode,
      .userId = parameter->userId,
      .serviceLabel = parameter->serviceLabel,
      .targets = {parameter->targets, parameter->targets + parameter->numTargets},
      .features = parameter->features,
  };
}

}  // namespace

int32_t initialize() { return host::storeDialog().initialize(); }

int32_t open(const Parameter* parameter) { return host::storeDialog().open(accept(parameter)); }

common_dialog::Status getStatus() { return host::storeDialog().getStatus(); }

int32_t getResult(Result* result) {
  return result != nullptr ? host::storeDialog().getResult(&result->result)
                           : common_dialog::kErrorInvalidParameter;
}

int32_t terminate() { return host::storeDialog().terminate(); }

int32_t showStoreIcon(uint32_t position) {
  QEV_HOST_ENTER("commerce_dialog::showStoreIcon");
  host::lockState<StoreIcon>()->position = position;
  return 0;
}

int32_t hideStoreIcon() {
  QEV_HOST_ENTER("commerce_dialog::hideStoreIcon");
  host::lockState<StoreIcon>()->position.reset();
  return 0;
}

}  // namespace qev::inline platform::commerce_dialog

namespace qev::host {

RecordingDialog<StorePage>& storeDialog() {
  static auto* const dialog = newDialog<StorePage>("commerce_dialog");
  return *dialog;
}

std::optional<uint32_t> storeIconPosition() {
  return lockState<commerce_dialog::StoreIcon>()->position;
}

}  // namespace qev::host

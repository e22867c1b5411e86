// Steers the store's dialog and shows its icon. The catalogue is the web server's (web_server.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qev/host/dialog.h"
#include "qev/platform/commerce_dialog.h"
#include "qev/platform/export.h"

namespace qev::host {

struct StorePage {
  commerce_dialog::Mode mode = commerce_dialog::Mode::kCategory;
  int32_t userId = 0;
  uint32_t serviceLabel = 0;
  std::vector<std::string> targets{};
  uint64_t features = 0;
};

QEV_EXPORT RecordingDialog<StorePage>& storeDialog();

// nullopt while the icon is hidden.
QEV_EXPORT std::optional<uint32_t> storeIconPosition();

}  // namespace qev::host

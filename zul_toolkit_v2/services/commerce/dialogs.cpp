// The store's dialogs, which differ in their mode and in the targets that they open on.
#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "services/commerce/commerce_service.h"
#include "services/common/dialog_runner.h"
#include "services/common/template_writer.h"

namespace qev::toolkit::zul {
namespace {

using commerce_dialog::Mode;

constexpr DialogLibrary kStoreDialog = {
    commerce_dialog::initialize, commerce_dialog::getStatus,
    readOutcomeWith<commerce_dialog::Result, commerce_dialog::getResult>,
    commerce_dialog::terminate, /*terminatesAgain=*/true};

// With the terminator.
constexpr size_t kTargetIdSize = 30;
constexpr size_t kLongTargetIdSize = 35;

// Writes an id into a zeroed buffer, with nothing escaped, and cuts it to fit.
class TargetIdWriter final : public TemplateWriter {
 public:
  explicit TargetIdWriter(std::span<char> buffer) : room_(buffer.first(buffer.size() - 1)) {}

 private:
  int32_t store(std::string_view bytes) override {
    const std::string_view kept = bytes.substr(0, room_.size());
    std::ranges::copy(kept, room_.begin());
    room_ = room_.subspan(kept.size());
    return kOk;
  }
  void putEscaped(unsigned char) override {}
  bool needsEscape(unsigned char) const override { return false; }

  std::span<char> room_;
};

template <class Target>
void writeTargetId(std::span<char> buffer, const Target& target) {
  TargetIdWriter id(buffer);
  if (target.skuLabel.text[0] == '\0') {
    id.append("%s", target.productLabel.text);
  } else if constexpr (requires { target.serviceLabel; }) {
    id.append("%d:%s-%s", target.serviceLabel, target.productLabel.text, target.skuLabel.text);
  } else {
    id.append("%s-%s", target.productLabel.text, target.skuLabel.text);
  }
}

// `complete` adds to the parameter record what is the dialog's own, and returns a result. Whatever
// it makes the record point to has to last until the dialog has ended.
template <class Complete>
int32_t runStoreDialog(Mode mode, RequestMessage& message, Complete complete) {
  commerce_dialog::Parameter parameter = {};
  common_dialog::stamp(parameter.header);
  parameter.size = sizeof(parameter);
  parameter.userId = message.request->userId;
  parameter.mode = mode;
  parameter.serviceLabel = message.request->serviceLabel;
  return runDialog(kStoreDialog, message, [&] {
    message.responseAs<Empty>().reset();
    RETURN_IF_FAILED(complete(parameter));
    return commerce_dialog::open(&parameter);
  });
}

// An empty text is no target.
int32_t runOnTarget(Mode mode, const char* target, RequestMessage& message) {
  return runStoreDialog(mode, message, [&](commerce_dialog::Parameter& parameter) {
    if (*target != '\0') {
      parameter.targets = &target;
      parameter.numTargets = 1;
    }
    return kOk;
  });
}

template <size_t kIdSize, class R>
int32_t runOnTargetList(Mode mode, const R& request, RequestMessage& message) {
  PoolArray<const char*> pointers;
  PoolArray<std::array<char, kIdSize>> ids;
  return runStoreDialog(mode, message, [&](commerce_dialog::Parameter& parameter) {
    RETURN_IF_FAILED(pointers.allocate(request.numTargets));
    RETURN_IF_FAILED(ids.allocate(request.numTargets));
    for (uint64_t index = 0; index < request.numTargets; ++index) {
      writeTargetId(ids[index], request.targets[index]);
      pointers[index] = ids[index].data();
    }
    parameter.targets = pointers.data();
    parameter.numTargets = pointers.size();
    return kOk;
  });
}

}  // namespace

int32_t CommerceService::displayCategoryBrowseDialog(
    const CommerceDisplayCategoryBrowseDialogRequest& request, Response<Empty>&,
    RequestMessage& message) {
  return runOnTarget(Mode::kCategory, request.categoryLabel.text, message);
}

int32_t CommerceService::displayProductBrowseDialog(
    const CommerceDisplayProductBrowseDialogRequest& request, Response<Empty>&,
    RequestMessage& message) {
  return runOnTarget(Mode::kProduct, request.productLabel.text, message);
}

int32_t CommerceService::displayVoucherCodeInputDialog(
    const CommerceDisplayVoucherCodeInputDialogRequest& request, Response<Empty>&,
    RequestMessage& message) {
  return runOnTarget(Mode::kVoucherCode, request.target, message);
}

int32_t CommerceService::displayCheckoutDialog(const CommerceDisplayCheckoutDialogRequest& request,
                                               Response<Empty>&, RequestMessage& message) {
  return runOnTargetList<kTargetIdSize>(Mode::kCheckout, request, message);
}

int32_t CommerceService::displayCheckoutDialogLongSku(
    const CommerceDisplayCheckoutDialogLongSkuRequest& request, Response<Empty>&,
    RequestMessage& message) {
  return runOnTargetList<kLongTargetIdSize>(Mode::kCheckout, request, message);
}

int32_t CommerceService::displayJoinVantorDialog(
    const CommerceDisplayJoinVantorDialogRequest& request, Response<Empty>&,
    RequestMessage& message) {
  return runStoreDialog(Mode::kJoinVantor, message, [&](commerce_dialog::Parameter& parameter) {
    parameter.features = request.features;
    return kOk;
  });
}

int32_t CommerceService::displayDownloadListDialog(
    const CommerceDisplayDownloadListDialogRequest& request, Response<Empty>&,
    RequestMessage& message) {
  return runOnTargetList<kTargetIdSize>(Mode::kDownloadList, request, message);
}

}  // namespace qev::toolkit::zul

/*
 * Gives read-only access to files through POSIX calls. openFile puts the native descriptor in a
 * table and returns the table's number, which readFile looks up and closeFile takes out. Native
 * failures come back as codes that kernelCode makes from errno.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/common.h"
#include "support/entry.h"
#include "support/handle_table.h"
#include "support/immortal.h"

namespace qev::inline platform::kernel {
namespace {

// Descriptors are our own numbers, so a stale one cannot reach one of the program's files.
struct Files : host::HandleTable<int> {
  Files() : HandleTable("kernel::file") {}
};

Files& files() { return host::immortal<Files>(); }

}  // namespace

int32_t getFileStatus(const char* path, FileStatus* status) {
  QEV_HOST_ENTER("kernel::getFileStatus");
  if (path == nullptr) {
    return kErrorInvalidArgument;
  }
  struct stat native {};
  if (stat(path, &native) != 0) {
    return host::kernelCode(errno);
  }
  status->size = native.st_size;
  return 0;
}

int32_t openFile(const char* path) {
  QEV_HOST_ENTER("kernel::openFile");
  if (path == nullptr) {
    return kErrorInvalidArgument;
  }
  const int native = open(path, O_RDONLY | O_CLOEXEC);
  return native >= 0 ? files().add(std::make_shared<int>(native)) : host::kernelCode(errno);
}

int64_t readFile(int32_t descriptor, void* buffer, size_t size) {
  QEV_HOST_ENTER("kernel::readFile");
  const auto native = files().find(descriptor);
  if (native == nullptr) {
    return kErrorBadHandle;
  }
  // A single read may return less than was asked, so this goes on until the buffer is full or the
  // file ends. Asking for 10 bytes with 6 left reads 6, then 0, and returns 6. An error after a
  // partial read returns only the code.
  size_t total = 0;
  while (total < size) {
    const ssize_t count = read(*native, static_cast<char*>(buffer) + total, size - total);
    if (count > 0) {
      total += count;
    } else if (count == 0) {
      break;
    } else if (errno != EINTR) {
      return host::kernelCode(errno);
    }
  }
  return static_cast<int64_t>(total);
}

int32_t closeFile(int32_t descriptor) {
  QEV_HOST_ENTER_RELIABLE("kernel::closeFile");
  // Leaving the table comes before closing, so a second close finds nothing and cannot hit a
  // native number that the system has since reused.
  const auto native = files().remove(descriptor);
  if (native == nullptr) {
    return kErrorBadHandle;
  }
  return close(*native) == 0 ? 0 : host::kernelCode(errno);
}

}  // namespace qev::inline platform::kernel

/*
 * Wraps each kind of input in a reader and hands it to parseWith(), which resets the root and has
 * a TreeBuilder fill it. File input goes through the callback form, with FileSource as the read
 * function. A parse scope spans the whole build, so that running out of memory at any depth is
 * noticed.
 */
#include "qev/json/parser.h"

#include "allocation.h"
#include "file_source.h"
#include "qev/json/errors.h"
#include "readers.h"
#include "tree_builder.h"

namespace qev::Json {
namespace {

template <typename Reader>
int32_t parseWith(Value& root, Reader reader) {
  // Writing to the shared null value means that an earlier allocation failed.
  if (&root == &sharedNull()) {
    return QEV_JSON_ERROR_NOMEM;
  }
  const ParseScope scope;
  // The old content goes before any input is read, so a failed parse does not bring it back.
  root.clear();
  root.setParent(nullptr);
  const int32_t result = TreeBuilder(reader).build(root);
  // Running out of memory outranks the builder's result, which may be success or an error that
  // followed from it.
  return scope.failed() ? QEV_JSON_ERROR_NOMEM : result;
}

}  // namespace

int32_t Parser::parse(Value& root, ReadFunction read, void* userData) {
  if (!library.initialized) {
    return QEV_JSON_ERROR_NOT_INITIALIZED;
  }
  return read ? parseWith(root, FunctionReader(read, userData)) : QEV_JSON_ERROR_INVALID_ARGUMENT;
}

int32_t Parser::parseFromMemory(Value& root, const char* text, size_t length) {
  if (!library.initialized) {
    return QEV_JSON_ERROR_NOT_INITIALIZED;
  }
  // A null text is read as zero bytes, whatever length was passed.
  return parseWith(root, MemoryReader(text, text ? length : 0));
}

int32_t Parser::parseFromFile(Value& root, const char* path) {
  if (!library.initialized) {
    return QEV_JSON_ERROR_NOT_INITIALIZED;
  }
  if (library.config->fileBufferSize == 0) {
    return QEV_JSON_ERROR_NO_FILE_BUFFER;
  }
  FileSource file(library.config->fileBufferSize);
  if (!file.hasBuffer()) {
    return QEV_JSON_ERROR_NOMEM;
  }
  // Not checked here: if opening fails, the first read() returns the error and it comes back as
  // the result of parse().
  file.open(path);
  const int32_t result = parse(root, FileSource::read, &file);
  // To the parser, a bare number that a read error cut short looks complete.
  return result == 0 ? file.readError() : result;
}

}  // namespace qev::Json

// Built in place of http_transport.cpp where libcurl is missing.
#include "transport.h"

namespace qev::host {

std::shared_ptr<Transport> makeHttpTransport(std::string, std::string) { return nullptr; }

}  // namespace qev::host

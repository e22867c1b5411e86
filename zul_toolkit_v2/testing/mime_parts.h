#pragma once

#include <map>
#include <string>
#include <string_view>

namespace qev::toolkit::zul::test {

// The contents of a multipart body's parts, by their Content-Description. As in RFC 2046, the
// delimiters alone say where a part ends. Throws std::invalid_argument for a malformed body.
std::map<std::string, std::string> splitMultipart(std::string_view contentType,
                                                  std::string_view body);

}  // namespace qev::toolkit::zul::test

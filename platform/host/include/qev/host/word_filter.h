// Steers the word filter, which lets everything pass until it is given words.
#pragma once

#include <string>
#include <vector>

#include "qev/platform/export.h"

namespace qev::host {

// Wherever one of these occurs in a comment, exactly as it is spelt, its bytes become '*'.
QEV_EXPORT void setFilteredWords(std::vector<std::string> words);

// While it is out of contexts, creating one gives 0, which is neither a context nor an error.
QEV_EXPORT void setWordFilterOutOfContexts(bool outOfContexts);

}  // namespace qev::host

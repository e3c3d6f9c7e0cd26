/*
 * Only backslashes change, each to a slash: "MAIL\NET" becomes "MAIL/NET".
 */
#include "file_path.h"

#include <algorithm>

std::string nativePath(const IString& configuredName) {
    std::string path = configuredName.str();
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

/*
 * Implements takeOwnersRights. A root process reads the owner of the open configuration file with
 * fstat and, unless that owner is root, takes that user's rights. Each failure is reported on the
 * console and yields false.
 */
#include "owner_rights.h"

#include "console_log.h"
#include "user_rights.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Always returns false, so callers can return its result. `owner` must be empty or end in ", ",
// since the text runs straight on into "the owner of".
bool cannotTake(const IString& owner, const IString& fileName, int error) {
    consoleLine("Can't take the rights of " + owner + "the owner of \"" + fileName + "\": " + std::strerror(error));
    return false;
}

}  // namespace

bool takeOwnersRights(const IString& fileName, const Descriptor& file) {
    if (geteuid() != 0 || !file.isOpen()) return true;
    struct stat status;
    if (fstat(file.get(), &status) != 0) return cannotTake("", fileName, errno);
    if (status.st_uid == 0) return true;
    int error = takeRights(rightsOfUser(status.st_uid, status.st_gid));
    if (error == 0) return true;
    return cannotTake("user " + IString::number(static_cast<long long>(status.st_uid)) + ", ", fileName, error);
}

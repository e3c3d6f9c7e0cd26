#include "owner_rights.h"

#include "console_log.h"
#include "user_rights.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

bool takeOwnersRights(const IString& fileName, const Descriptor& file) {
    if (geteuid() != 0 || !file.isOpen()) return true;
    struct stat status;
    int error = fstat(file.get(), &status) == 0 ? 0 : errno;
    if (error == 0 && status.st_uid == 0) return true;
    if (error == 0) error = takeRights(rightsOfUser(status.st_uid, status.st_gid));
    if (error == 0) return true;
    consoleLine("Can't take the rights of user " + IString::number(static_cast<long long>(status.st_uid)) +
                ", the owner of \"" + fileName + "\": " + std::strerror(error));
    return false;
}

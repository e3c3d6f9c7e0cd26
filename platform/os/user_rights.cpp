/*
 * Looks up a user's primary group and supplementary groups in the user database, then switches the
 * process to them for good. The switch goes in order: supplementary groups, then group, then user.
 */
#include "user_rights.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// The user database's entry of `user` (name and group), or none.
bool userEntry(uid_t user, std::vector<char>& buffer, passwd& entry) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // When sysconf gives no limit, the buffer starts at 16384 bytes; each ERANGE doubles it and
    // the lookup is tried again.
    buffer.resize(size > 0 ? static_cast<std::size_t>(size) : 16384);
    for (;;) {
        passwd* found = nullptr;
        int error = getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return error == 0 && found != nullptr;
    }
}

std::vector<gid_t> groupsOf(const char* name, gid_t group) {
    std::vector<gid_t> groups(16);
    for (;;) {
        int count = static_cast<int>(groups.size());
        if (getgrouplist(name, group, groups.data(), &count) >= 0) {
            groups.resize(static_cast<std::size_t>(count));
            return groups;
        }
        // Too small: count now says how many there are.
        groups.resize(static_cast<std::size_t>(count) > groups.size() ? static_cast<std::size_t>(count)
                                                                      : groups.size() * 2);
    }
}

}  // namespace

UserRights rightsOfUser(uid_t user, gid_t group) {
    std::vector<char> buffer;
    passwd entry{};
    if (!userEntry(user, buffer, entry)) return UserRights{user, group, {}};
    return UserRights{user, entry.pw_gid, groupsOf(entry.pw_name, entry.pw_gid)};
}

int takeRights(const UserRights& rights) {
    // Groups are set before the user ids because once the user ids are no longer root, the process
    // may not change them.
    if (setgroups(rights.groups.size(), rights.groups.data()) != 0 ||
        setresgid(rights.group, rights.group, rights.group) != 0 ||
        setresuid(rights.user, rights.user, rights.user) != 0)
        return errno;
    // If either setuid(0) or seteuid(0) succeeds, root was not given up, and EPERM is reported.
    if (rights.user != 0 && (setuid(0) == 0 || seteuid(0) == 0)) return EPERM;
    return 0;
}

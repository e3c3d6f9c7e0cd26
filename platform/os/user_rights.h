// Giving up root's rights for good in favour of one user's: the user id, the
// group id and the supplementary groups, so that the process reaches no more
// than that user reaches.
#pragma once

#include <sys/types.h>
#include <vector>

struct UserRights {
    uid_t user = 0;
    gid_t group = 0;
    std::vector<gid_t> groups;  // the supplementary groups
};

// The rights of the user `user`: with an entry in the user database, its
// group and the groups that list the user; without one, `group` alone and no
// supplementary groups.
UserRights rightsOfUser(uid_t user, gid_t group);

// Takes `rights` for good: the supplementary groups, the group, then the
// user (real, effective and saved ids alike), and checks that root's user id
// cannot be taken back. 0, or the errno of the step that failed (the process
// then holds a mixture and must end).
int takeRights(const UserRights& rights);

// tulmex run by root on a configuration file of another user's works with
// that user's rights alone: the user id, group id and supplementary groups
// of the file's owner, taken for good before anything else is opened, so
// that nothing the configuration (or the squish.cfg it names) names reaches
// what that user could not reach. A configuration of root's runs as root.
#pragma once

#include "descriptor.h"
#include "istring.h"

// Takes the rights of the owner of the configuration file `fileName`, open
// at `file`, when the process runs as root and the file is another user's;
// nothing otherwise. False after reporting on the console that the rights
// could not be had: the run must end.
bool takeOwnersRights(const IString& fileName, const Descriptor& file);

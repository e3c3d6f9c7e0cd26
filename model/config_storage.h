// Loading a configuration file into the global configuration and saving the
// configuration into one (the configuration program's part; the executor has
// a loading loop of its own built on readConfigurationRecord).
#pragma once

#include "istring.h"

#include <string>

// What loading and saving tell the user. The configuration program shows the
// notices in message boxes with the texts below.
class ConfigNotices {
public:
    virtual ~ConfigNotices() = default;
    // The file has neither magic, cannot be opened or is shorter than the magic.
    virtual void notValidFile(const IString& fileName) = 0;
    // The file has the older layout; shown before the configuration is replaced.
    virtual void oldFileConverted(const IString& fileName) = 0;
    // The file could not be written; the earlier file is unchanged.
    virtual void saveFailed(const IString& fileName) = 0;
};

// The texts of the three notices.
IString notValidFileText(const IString& fileName);
IString oldFileConvertedText(const IString& fileName);
IString saveFailedText(const IString& fileName);

// Replaces the configuration with the file's and returns true; converts a
// file of the older layout. A file that is not valid (also one that cannot be
// read or is not a regular file) leaves everything as it was: false.
bool loadConfiguration(const IString& fileName, ConfigNotices& notices);

// The whole configuration in the current layout, as saveConfiguration writes it.
std::string configurationBytes();

// Writes the whole configuration in the current layout. The earlier file is
// replaced only once the new one is complete; ConfigModified is cleared only
// when the file has been written.
void saveConfiguration(const IString& fileName, ConfigNotices& notices);

// The executor's reading of the configuration file that the configurator
// writes: the magic, the two header lines and the tagged records, into the
// model's lists and texts. Older-format files are refused, not converted.
#pragma once

#include "descriptor.h"
#include "istring.h"

// The configuration file `fileName` opened for reading, before anything
// else, by the link rules of safe_open.h (so that the file read is the one
// whose owner counts); not open when it cannot be.
Descriptor openConfiguration(const IString& fileName);

// Reads the configuration file `fileName`, open at `descriptor`: 0 when it was
// read; 255 after reporting why it was refused.
int loadConfigurationFile(const IString& fileName, const Descriptor& descriptor);

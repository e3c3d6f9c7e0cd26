// The executor's reading of the configuration file that the configurator
// writes: the magic, the two header lines and the tagged records, into the
// model's lists and texts. Older-format files are refused, not converted.
#pragma once

#include "istring.h"

// 0 when the file was read; 255 after reporting why it was refused.
int loadConfigurationFile(const IString& fileName);

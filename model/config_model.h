// The configuration model shared by both programs: node addresses, the
// records, the global lists and texts, and the configuration file.
#pragma once

#include "config_file.h"
#include "config_lists.h"
#include "config_records.h"
#include "config_storage.h"
#include "node_address.h"

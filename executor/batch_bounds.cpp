/*
 * Gives tulmex its fixed batch bound, BATCH_MESSAGES.
 */
#include "batch_bounds.h"

std::size_t batchMessages() { return BATCH_MESSAGES; }

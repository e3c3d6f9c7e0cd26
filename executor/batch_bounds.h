// The bounds of one batch of a run: at most batchMessages() matched messages,
// or BATCH_BYTES written to the destination.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t BATCH_MESSAGES = 256;
constexpr std::uint64_t BATCH_BYTES = 1 << 20;

// BATCH_MESSAGES in tulmex; the test program tulmex_faults takes a smaller
// bound from TULM_BATCH_MESSAGES (1 to BATCH_MESSAGES), so that its runs
// have several batches.
std::size_t batchMessages();

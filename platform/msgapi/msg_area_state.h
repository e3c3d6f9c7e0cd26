// What an open *.MSG area and its open messages share: the directory, the
// message numbers known to be present and the current number.
#pragma once

#include "durable_writes.h"
#include "msg_directory.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

struct MsgAreaState : DurableWriter {
    MsgAreaState() { addDurableWriter(this); }
    ~MsgAreaState() { removeDurableWriter(this); }
    MsgAreaState(const MsgAreaState&) = delete;
    MsgAreaState& operator=(const MsgAreaState&) = delete;

    std::unique_ptr<MsgDirectory> directory;
    std::set<std::uint32_t> numbers;
    bool scanned = false;
    std::uint32_t current = 0;
    // Inside a batch: deletions wait for commitBatch (new messages are stored at once).
    bool batching = false;
    std::vector<std::uint32_t> queuedDeletions;
    // newMessageFailures() when the first of them was queued.
    std::uint64_t failuresBeforeDeletions = 0;
    // Messages stored since the directory's file system was last synced.
    bool unsynced = false;

    // Syncs the file system when messages were stored since the last sync.
    bool makeNewMessagesDurable() override;
    // True when `number` waits in the batch to be deleted.
    bool deletionQueued(std::uint32_t number) const;

    // The numbers as the directory holds them, read once per area handle.
    const std::set<std::uint32_t>& presentNumbers();
    std::uint32_t highest();
    // Where a new message's number is looked for: above the highest, never 1.
    std::uint32_t firstFreeNumber();
};

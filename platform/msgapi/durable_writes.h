// The rule both formats keep between areas of one process: no deletion is
// written, in any area, before every new message this process has written or
// queued is in its files and durable. A Move deletes its source only after
// its copy survives a power cut, whatever order the caller closes its areas in.
//
// Each area that writes new messages registers here; makeNewMessagesDurable()
// is called before a deletion is written.
#pragma once

#include <cstdint>

class DurableWriter {
public:
    // Writes what is queued and makes what was written since the last call
    // durable; false when that failed.
    virtual bool makeNewMessagesDurable() = 0;

protected:
    ~DurableWriter() = default;
};

void addDurableWriter(DurableWriter* writer);
void removeDurableWriter(DurableWriter* writer);

// Every registered writer's new messages written and durable.
bool makeNewMessagesDurable();
// How often makeNewMessagesDurable() failed in this process. Deletions
// queued before a failure may be those of copies that were lost: they are
// dropped (the messages stay) when this count changed since they were queued.
std::uint64_t newMessageFailures();
// True while makeNewMessagesDurable() runs: a lock wait then must not apply
// another base's pending changes.
bool makingNewMessagesDurable();

#include "durable_writes.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<DurableWriter*>& writers() {
    // Never destroyed: an area that outlives the program's statics still closes.
    static auto* registered = new std::vector<DurableWriter*>;
    return *registered;
}

bool running = false;
std::uint64_t failures = 0;

}  // namespace

void addDurableWriter(DurableWriter* writer) { writers().push_back(writer); }

void removeDurableWriter(DurableWriter* writer) {
    auto& all = writers();
    all.erase(std::remove(all.begin(), all.end(), writer), all.end());
}

bool makeNewMessagesDurable() {
    // Called again from inside (a deletion while queues are written): the
    // outer call has not finished, so nothing is known to be durable yet.
    if (running) return false;
    running = true;
    bool ok = true;
    // A copy: a writer may register or leave while its queue is written.
    std::vector<DurableWriter*> current = writers();
    for (DurableWriter* writer : current) ok = writer->makeNewMessagesDurable() && ok;
    running = false;
    if (!ok) ++failures;
    return ok;
}

std::uint64_t newMessageFailures() { return failures; }

bool makingNewMessagesDurable() { return running; }

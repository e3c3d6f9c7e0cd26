// The index shortcut of Copy and Forward jobs that select by recipient name
// alone on a Squish area: the candidates come from the name hash in the
// area's index file, and only their headers are read and tested. Every
// candidate of the whole index is examined (neither -a nor the lastread
// position applies).
#pragma once

#include "job_scan.h"
#include "squish_index.h"

#include <vector>

// Runs `scan`'s job over the index candidates of its source area, with the
// action, test-mode rule and report of the normal scan; `extraLines` go into
// each report after the subject.
template <class Job>
void scanSquishIndex(JobScan<Job>& scan, const std::vector<IString>& extraLines) {
    std::optional<std::vector<std::uint32_t>> candidates = readIndexCandidates(
        scan.source->path + ".sqi", squishNameHash(scan.job.toName.c_str(), scan.job.toName.length()));
    if (!candidates) {
        reportLine("Can't open " + scan.source->tag + "!");
        return;
    }
    if (candidates->empty() || !scan.openSource()) return;
    for (std::uint32_t id : *candidates) {
        if (!scan.area || JobScan<Job>::stopping()) break;
        std::uint32_t number = scan.area->messageNumberOfId(id, ID_EXACT);
        if (number == 0 || number > scan.area->highestMessage()) continue;
        std::unique_ptr<MessageHandle> message = scan.area->openMessage(OPEN_READ, number);
        scan.number = number;
        if (message && message->isTooLarge()) {
            message->closeMessage();
            if (!scan.passOverTooLarge()) break;
            continue;
        }
        MessageHeader header;
        bool read = message && message->readMessage(&header, 0, 0, nullptr, 0, nullptr) >= 0;
        if (message) message->closeMessage();
        if (!read) {
            scan.commitBatch();
            reportLine("Can't open msg #" + IString::number(number) + "!");
            break;
        }
        scan.header = header;
        if (matchesJob(scan.job, header) && !scan.handleMatch(extraLines)) break;
    }
    scan.finishSource();
}

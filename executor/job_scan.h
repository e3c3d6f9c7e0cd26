// One run of a job over one source area: the steps that all five job types
// share. It prints the job's criteria (-d), looks up the areas, opens the
// source, starts behind the lastread message (or at the first one with -a),
// reads every further message's header, and for each header that matches the
// job does the type's action (not in test mode) and reports it on the console
// and in the log. The area is closed on every way out.
//
// The run works in batches: the copies of up to batchMessages() matched
// messages (or BATCH_BYTES of them) go to the destination and are committed
// there; only then are the sources of the batch deleted or marked received,
// and that committed; only then is the batch reported. A run killed at any
// moment leaves at most one batch in both areas, and never reports a change
// that is not on disk. Output is written out only after a commit, when no
// base lock is held.
//
// What differs between the types comes from JobKind<Job>, which each type
// specialises in its own file:
//
//   static constexpr const char* criteriaHeading;   // e.g. "Kill:("
//   static constexpr const char* reportHeading;     // e.g. "Killed Msg ("
//   static constexpr const char* action;            // e.g. "killing", as in
//                                                   // "\aError while killing"
//   static constexpr bool hasDestination;    // "Dest" lines and empty lines,
//                                            // "Source: " in the log block
//   static constexpr bool hasIndexShortcut;  // may hand over to scanIndex
//   static bool needsDestinationArea(const Job&);
//   static SourceChange sourceChange(const Job&);  // what a match does to its source
//   static ActionOutcome act(JobScan<Job>&); // the action on message `number`
//                                            // before its source changes
//   static void scanIndex(JobScan<Job>&);    // only with hasIndexShortcut
#pragma once

#include "area_lookup.h"
#include "batch_bounds.h"
#include "config_model.h"
#include "console_log.h"
#include "destination_area.h"
#include "executor_globals.h"
#include "message_report.h"
#include "message_selection.h"
#include "file_path.h"
#include "msgapi.h"
#include "stop_signals.h"
#include "write_access.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

template <class Job>
struct JobKind;

// What came of a job's action on one message: done (its source change and
// report follow with its batch), not done (nothing follows and the run goes
// on), or a failure that ends the run (already reported).
enum class ActionOutcome { Done, NotDone, RunEnds };

// What a done action leads to in the source area.
enum class SourceChange { None, Delete, MarkReceived };

template <class Job>
class JobScan {
public:
    using Kind = JobKind<Job>;

    explicit JobScan(Job& job)
        : job(job),
          reportHeading(Kind::reportHeading + job.comment + ")"),
          reportSource("Source: " + job.source),
          reportDestination(destinationLine(job)) {}

    void run();

    // The action on message `number` (unless in test mode); its source change
    // and its report follow when its batch is committed. `extraLines` stand
    // in the report between the subject and the destination. False when the
    // run must end.
    bool handleMatch(const std::vector<IString>& extraLines = {});

    // Whether the job selects by recipient name alone on a Squish area, so
    // that the index can find its messages.
    bool selectsByRecipientAlone() const;

    // Opens the source area; reports it when it does not open.
    bool openSource();

    // The job type's failure lines, once per run.
    void reportFailure();

    // Commits what is pending, then closes the source area; a failure to
    // apply what was pending there is reported as the run's failure.
    void finishSource();

    // Commits the batch: the destination first, then the source changes;
    // then reports what is on disk. False when the run must end.
    bool commitBatch();

    // Whether a stop signal ends the scan before the next message.
    static bool stopping();

    // The current message is larger than the library reads: after the batch
    // before it is committed, it is reported by its number then and left
    // where it is. False when the commit failed and the run must end.
    bool passOverTooLarge();

    Job& job;
    SquishArea* source = nullptr;
    SquishArea* destination = nullptr;
    DestinationArea destinationArea;  // opened at the first message written there
    std::unique_ptr<AreaHandle> area;
    std::uint32_t number = 0;
    MessageHeader header;

private:
    // A matched message whose action is done and whose source change and
    // report wait for the batch's commit.
    struct Pending {
        std::uint32_t number;
        MessageHeader header;
        std::vector<IString> extraLines;
    };

    // The report lines that stay the same for the whole run.
    const IString reportHeading;
    const IString reportSource;
    const IString reportDestination;
    bool failureReported_ = false;
    bool sourceChecked_ = false;
    std::vector<Pending> pending_;
    std::uint64_t pendingFromBytes_ = 0;  // destinationArea.bytesWritten() when the batch began

    static IString destinationLine(const Job& job) {
        if constexpr (Kind::hasDestination)
            return "Dest: " + job.destination;
        else
            return IString();
    }

    void printCriteria() const;
    bool lookUpAreas();
    void moveToStart();
    void scan();
    // The number of the message after the current one, which did not open.
    std::uint32_t numberAfterCurrent() const;
    bool batchFull() const;
    bool mayChangeSource();
    bool applySourceChanges();
    bool changeSource(const Pending& message);
    std::uint32_t currentNumberOf(const Pending& message);
    bool changeOnDisk(const Pending& message);
    bool reopenSource();
    void report(const Pending& message) const;
};

template <class Job>
bool JobScan<Job>::stopping() {
    return stopSignal() != 0;
}

template <class Job>
void JobScan<Job>::run() {
    if (ShowCriteria) printCriteria();
    flushOutput();
    if (lookUpAreas()) {
        bool indexed = false;
        if constexpr (Kind::hasIndexShortcut) {
            indexed = selectsByRecipientAlone();
            if (indexed) Kind::scanIndex(*this);
        }
        if (!indexed && openSource()) {
            moveToStart();
            scan();
            finishSource();
        }
    }
    if (destinationArea.close() != 0) reportFailure();
    flushOutput();
}

template <class Job>
void JobScan<Job>::printCriteria() const {
    consoleLine(Kind::criteriaHeading + job.comment + ")");
    consoleLine("Source: " + job.source);
    consoleLine("From:   " + job.fromName + ", " + formatAddress(job.fromAddress));
    consoleLine("To:     " + job.toName + ", " + formatAddress(job.toAddress));
    if constexpr (Kind::hasDestination) {
        consoleLine("Dest.:  " + job.destination);
        consoleLine("");
    }
}

template <class Job>
bool JobScan<Job>::lookUpAreas() {
    source = findArea(job.source);
    if (!source) return false;
    if constexpr (Kind::hasDestination) {
        if (Kind::needsDestinationArea(job)) {
            destination = findArea(job.destination);
            if (!destination) return false;
            destinationArea.attach(*destination);
        }
    }
    return true;
}

template <class Job>
bool JobScan<Job>::selectsByRecipientAlone() const {
    return source->format == AREA_FORMAT_SQUISH && job.fromName == "*" && job.toName != "*" && job.subject == "*" &&
           job.fromAddress.zone == -1 && job.toAddress.zone == -1;
}

template <class Job>
bool JobScan<Job>::openSource() {
    area = openMessageArea(source->path, AREA_EXISTING, source->format);
    if (area) return true;
    consoleLine("Can't open area \"" + job.source + "\"!");
    logLine("can't open area \"" + job.source + "\"");
    return false;
}

template <class Job>
void JobScan<Job>::moveToStart() {
    if (ScanAllMessages) {
        area->setCurrentMessage(0);
        return;
    }
    std::uint32_t position = lastReadPosition(*area, *source);
    if (position == 0 || position > area->highestMessage()) {
        area->setCurrentMessage(0);
        return;
    }
    for (std::uint32_t candidate = position; candidate >= 1; --candidate) {
        std::unique_ptr<MessageHandle> message = area->openMessage(OPEN_READ, candidate);
        if (message) {
            message->closeMessage();
            return;
        }
    }
}

template <class Job>
void JobScan<Job>::scan() {
    while (area && area->currentMessage() < area->highestMessage() && !stopping()) {
        std::unique_ptr<MessageHandle> message = area->openMessage(OPEN_READ, MESSAGE_NEXT);
        number = message ? area->currentMessage() : numberAfterCurrent();
        if (message && message->isTooLarge()) {
            message->closeMessage();
            if (!passOverTooLarge()) return;
            continue;
        }
        header = MessageHeader();
        bool read = message && message->readMessage(&header, 0, 0, nullptr, 0, nullptr) >= 0;
        if (message) message->closeMessage();
        if (!read) {
            commitBatch();
            reportLine("Can't open msg #" + IString::number(number) + "(Area: " + job.source + ")!");
            return;
        }
        if (matchesJob(job, header) && !handleMatch()) return;
    }
}

template <class Job>
bool JobScan<Job>::passOverTooLarge() {
    if (!commitBatch()) return false;
    // Deletions committed before it may have moved a Squish message's number.
    number = area->currentMessage();
    reportLine("Msg #" + IString::number(number) + " too large(Area: " + job.source + ")!");
    return true;
}

template <class Job>
std::uint32_t JobScan<Job>::numberAfterCurrent() const {
    std::uint32_t current = area->currentMessage();
    if (source->format == AREA_FORMAT_SQUISH) return current + 1;
    // *.MSG numbers have gaps: the lowest present number above the current
    // one, found downwards from the highest (every message between failed).
    std::uint32_t next = area->highestMessage();
    for (std::uint32_t below; (below = area->messageNumberOfId(next - 1, ID_LASTREAD)) > current;) next = below;
    return next;
}

template <class Job>
bool JobScan<Job>::handleMatch(const std::vector<IString>& extraLines) {
    if (!TestMode) {
        if (!mayChangeSource()) return false;
        holdOutput();
        ActionOutcome outcome = Kind::act(*this);
        stopHoldingOutput();
        // What the action said follows the reports of the messages before.
        bool committed = outcome == ActionOutcome::Done || commitBatch();
        releaseHeldOutput();
        if (outcome == ActionOutcome::RunEnds) {
            failureReported_ = true;
            return false;
        }
        if (!committed) return false;
        if (outcome == ActionOutcome::NotDone) return true;
    }
    pending_.push_back(Pending{number, header, extraLines});
    return !batchFull() || commitBatch();
}

template <class Job>
bool JobScan<Job>::batchFull() const {
    return pending_.size() >= batchMessages() || destinationArea.bytesWritten() - pendingFromBytes_ >= BATCH_BYTES;
}

// Before the first copy whose source must change: whether it can change. A
// Squish source is asked once, a *.MSG source for each message it marks.
template <class Job>
bool JobScan<Job>::mayChangeSource() {
    SourceChange change = Kind::sourceChange(job);
    if (change == SourceChange::None) return true;
    bool may = true;
    if (source->format == AREA_FORMAT_SQUISH) {
        if (!sourceChecked_)
            may = mayWrite(nativePath(source->path + ".sqd")) && mayWrite(nativePath(source->path + ".sqi"));
        sourceChecked_ = true;
    } else if (change == SourceChange::Delete) {
        if (!sourceChecked_) may = mayWrite(nativePath(source->path));
        sourceChecked_ = true;
    } else {
        std::unique_ptr<MessageHandle> message = area->openMessage(OPEN_UPDATE, number);
        may = message != nullptr;
        if (message) message->closeMessage();
    }
    if (may) return true;
    commitBatch();
    consoleLine("Can't open area \"" + job.source + "\" for writing!");
    logLine("!!Can't open area \"" + job.source + "\" for writing");
    failureReported_ = true;
    return false;
}

template <class Job>
bool JobScan<Job>::commitBatch() {
    bool committed = true;
    if (!TestMode) {
        if (destinationArea.commit() != 0) {
            // None of the batch's sources was changed: none is reported.
            pending_.clear();
            committed = false;
        } else {
            committed = applySourceChanges();
        }
    }
    for (const Pending& message : pending_) report(message);
    pending_.clear();
    pendingFromBytes_ = destinationArea.bytesWritten();
    if (!committed) reportFailure();
    flushOutput();
    return committed;
}

// Deletes or marks the batch's sources, last first so that the numbers of
// the others stay, and commits that. On a failure only the messages whose
// change is on disk (read again from the files) stay in the batch to be
// reported.
template <class Job>
bool JobScan<Job>::applySourceChanges() {
    if (Kind::sourceChange(job) == SourceChange::None || pending_.empty()) return true;
    assert(area && "a batch with source changes has its source open");
    bool applied = area->beginBatch() == 0;
    for (auto message = pending_.rbegin(); message != pending_.rend() && applied; ++message)
        applied = changeSource(*message);
    bool committed = area->commitBatch() == 0 && applied;
    if (committed) return true;
    std::vector<Pending> done;
    if (reopenSource())
        for (const Pending& message : pending_)
            if (changeOnDisk(message)) done.push_back(message);
    pending_ = std::move(done);
    return false;
}

// The number the pending message has now: found by its unique id in a
// Squish area, whose numbers another program may have moved.
template <class Job>
std::uint32_t JobScan<Job>::currentNumberOf(const Pending& message) {
    if (source->format != AREA_FORMAT_SQUISH || message.header.messageId == 0) return message.number;
    return area->messageNumberOfId(message.header.messageId, ID_EXACT);
}

template <class Job>
bool JobScan<Job>::changeSource(const Pending& message) {
    std::uint32_t now = currentNumberOf(message);
    if (now == 0) return false;
    if (Kind::sourceChange(job) == SourceChange::Delete) return area->deleteMessage(now) == 0;
    // Opened, it would become the current message: the scan goes on from
    // where it stands.
    const std::uint32_t current = area->currentMessage();
    std::unique_ptr<MessageHandle> handle = area->openMessage(OPEN_UPDATE, now);
    area->setCurrentMessage(current);
    if (!handle) return false;
    MessageHeader marked = message.header;
    marked.attributes |= ATTR_RECEIVED;
    int written = handle->writeMessage(0, &marked, nullptr, 0, 0, 0, nullptr);
    return handle->closeMessage() == 0 && written == 0;
}

// Whether the change of a pending message is in the source's files (read
// after the source was closed and opened again).
template <class Job>
bool JobScan<Job>::changeOnDisk(const Pending& message) {
    std::uint32_t now = currentNumberOf(message);
    std::unique_ptr<MessageHandle> handle = now != 0 ? area->openMessage(OPEN_READ, now) : nullptr;
    MessageHeader stored;
    bool read = handle && handle->readMessage(&stored, 0, 0, nullptr, 0, nullptr) >= 0;
    if (handle) handle->closeMessage();
    if (Kind::sourceChange(job) == SourceChange::Delete)
        return !handle || (read && std::memcmp(stored.subject, message.header.subject, sizeof stored.subject) != 0);
    return read && (stored.attributes & ATTR_RECEIVED) != 0;
}

// Closes the source and opens it again where the scan stands, so that it
// shows what its files hold. False when it does not open again (reported).
template <class Job>
bool JobScan<Job>::reopenSource() {
    std::uint32_t current = area->currentMessage();
    area->closeMessageArea();
    if (!openSource()) return false;
    area->setCurrentMessage(current);
    return true;
}

template <class Job>
void JobScan<Job>::report(const Pending& message) const {
    const MessageReportLines lines(message.header);
    consoleLine(reportHeading);
    consoleLine(reportSource);
    for (const char* line : lines) consoleLine(line);
    for (const IString& line : message.extraLines) consoleLine(line);

    logLine(reportHeading);
    if constexpr (Kind::hasDestination) logContinuation(reportSource);
    for (const char* line : lines) logContinuation(line);
    for (const IString& line : message.extraLines) logContinuation(line);

    if constexpr (Kind::hasDestination) {
        consoleLine(reportDestination);
        consoleLine("");
        logContinuation(reportDestination);
    }
}

template <class Job>
void JobScan<Job>::reportFailure() {
    if (failureReported_) return;
    failureReported_ = true;
    ::reportFailure(Kind::action);
}

template <class Job>
void JobScan<Job>::finishSource() {
    if (!pending_.empty()) commitBatch();
    if (!area) return;
    int closed = area->closeMessageArea();
    area.reset();
    if (closed != 0) reportFailure();
}

// One run of a job over one source area: the steps that all five job types
// share. It prints the job's criteria (-d), looks up the areas, opens the
// source, starts behind the lastread message (or at the first one with -a),
// reads every further message's header, and for each header that matches the
// job does the type's action (not in test mode) and reports it on the console
// and in the log. The area is closed on every way out.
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
//   static ActionOutcome act(JobScan<Job>&); // the action on message `number`
//   static void scanIndex(JobScan<Job>&);    // only with hasIndexShortcut
#pragma once

#include "area_lookup.h"
#include "config_model.h"
#include "console_log.h"
#include "destination_area.h"
#include "executor_globals.h"
#include "message_report.h"
#include "message_selection.h"
#include "msgapi.h"

#include <cstdint>
#include <memory>
#include <vector>

template <class Job>
struct JobKind;

// What came of a job's action on one message: done (it is reported), not
// done (it is not reported and the run goes on), a failure that ends the run
// (already reported), or done but followed by a failure that ends the run
// (it is reported, then the failure).
enum class ActionOutcome { Done, NotDone, RunEnds, DoneRunEnds };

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

    // The action on message `number` (unless in test mode), then its report.
    // `extraLines` stand in the report between the subject and the
    // destination. False when the action failed and the run must end.
    bool handleMatch(const std::vector<IString>& extraLines = {});

    // Whether the job selects by recipient name alone on a Squish area, so
    // that the index can find its messages.
    bool selectsByRecipientAlone() const;

    // Opens the source area; reports it when it does not open.
    bool openSource();

    // Sets the received attribute of message `number` in `header` and writes
    // the header back; a message that does not reopen stays unmarked. False
    // when the header was not written.
    bool markReceived();

    // The job type's failure lines, once per run.
    void reportFailure();

    // Closes the source area; a failure to apply what was pending there is
    // reported as the run's failure.
    void closeSource();

    Job& job;
    SquishArea* source = nullptr;
    SquishArea* destination = nullptr;
    DestinationArea destinationArea;  // opened at the first message written there
    std::unique_ptr<AreaHandle> area;
    std::uint32_t number = 0;
    MessageHeader header;

private:
    // The report lines that stay the same for the whole run.
    const IString reportHeading;
    const IString reportSource;
    const IString reportDestination;
    bool failureReported_ = false;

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
    void report(const std::vector<IString>& extraLines) const;
};

template <class Job>
void JobScan<Job>::run() {
    if (ShowCriteria) printCriteria();
    if (lookUpAreas()) {
        bool indexed = false;
        if constexpr (Kind::hasIndexShortcut) {
            indexed = selectsByRecipientAlone();
            if (indexed) Kind::scanIndex(*this);
        }
        if (!indexed && openSource()) {
            moveToStart();
            scan();
            closeSource();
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
    return source->format == AREA_FORMAT_SQUISH && job.fromName == "*" && job.toName != "*" &&
           job.subject == "*" && job.fromAddress.zone == -1 && job.toAddress.zone == -1;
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
    while (area->currentMessage() < area->highestMessage()) {
        std::unique_ptr<MessageHandle> message = area->openMessage(OPEN_READ, MESSAGE_NEXT);
        number = message ? area->currentMessage() : numberAfterCurrent();
        header = MessageHeader();
        bool read = message && message->readMessage(&header, 0, 0, nullptr, 0, nullptr) >= 0;
        if (message) message->closeMessage();
        if (!read) {
            reportLine("Can't open msg #" + IString::number(number) + "(Area: " + job.source + ")!");
            return;
        }
        if (matchesJob(job, header) && !handleMatch()) return;
    }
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
        ActionOutcome outcome = Kind::act(*this);
        if (outcome == ActionOutcome::RunEnds) {
            failureReported_ = true;
            return false;
        }
        if (outcome == ActionOutcome::NotDone) return true;
        if (outcome == ActionOutcome::DoneRunEnds) {
            report(extraLines);
            reportFailure();
            return false;
        }
    }
    report(extraLines);
    return true;
}

template <class Job>
void JobScan<Job>::report(const std::vector<IString>& extraLines) const {
    const MessageReportLines lines(header);
    consoleLine(reportHeading);
    consoleLine(reportSource);
    for (const char* line : lines) consoleLine(line);
    for (const IString& line : extraLines) consoleLine(line);

    logLine(reportHeading);
    if constexpr (Kind::hasDestination) logContinuation(reportSource);
    for (const char* line : lines) logContinuation(line);
    for (const IString& line : extraLines) logContinuation(line);

    if constexpr (Kind::hasDestination) {
        consoleLine(reportDestination);
        consoleLine("");
        logContinuation(reportDestination);
    }
}

template <class Job>
bool JobScan<Job>::markReceived() {
    std::unique_ptr<MessageHandle> message = area->openMessage(OPEN_UPDATE, number);
    if (!message) return true;
    MessageHeader marked = header;
    marked.attributes |= ATTR_RECEIVED;
    int written = message->writeMessage(0, &marked, nullptr, 0, 0, 0, nullptr);
    return message->closeMessage() == 0 && written == 0;
}

template <class Job>
void JobScan<Job>::reportFailure() {
    if (failureReported_) return;
    failureReported_ = true;
    ::reportFailure(Kind::action);
}

template <class Job>
void JobScan<Job>::closeSource() {
    int closed = area->closeMessageArea();
    area.reset();
    if (closed != 0) reportFailure();
}

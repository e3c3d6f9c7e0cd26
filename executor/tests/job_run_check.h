// One job run of tulmex on a fresh node with a source and a destination
// area of given formats, and the checks of what it left: both bases
// consistent by the raw checker, no message lost, none written twice, no
// report of a message that is not in the destination, Copy and Forward marks
// only behind their copies, a Squish message's received mark never in its
// index alone, the failure lines when a write failed; then a
// further message through the library and a second run that finishes the job.
#pragma once

#include "base_checker.h"
#include "node_builder.h"
#include "node_fixture.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

enum class JobType { Move, Copy, Forward, Reject, Kill };

struct JobTraits {
    JobType type;
    const char* name;
    const char* switchText;
    const char* reportHeading;
    std::vector<std::string> failureLogLines;  // one of them ends a failed run
};

inline const JobTraits JOBS[] = {
    {JobType::Move, "Move", "-m", "Moved Msg (", {"!!Error while moving"}},
    {JobType::Copy, "Copy", "-c", "Copied Msg (", {"!!Error while copying"}},
    {JobType::Forward,
     "Forward",
     "-f",
     "Forwarded Msg (",
     {"!!Error while forwarding", "\aCan't create message !", "Can't open area"}},
    {JobType::Reject,
     "Reject",
     "-r",
     "Rejected Msg (",
     {"!!Error while rejecting", "\aCan't create message !", "Can't open area"}},
    {JobType::Kill, "Kill", "-k", "Killed Msg (", {"!!Error while killing"}},
};

struct Scenario {
    const JobTraits* job;
    std::int16_t sourceFormat;
    std::int16_t destinationFormat;  // unused for Kill
    const char* fault;               // "kill", "enospc" or "eio"
    std::size_t batch = 0;           // messages per batch; 0: the program's own bound
};

inline void PrintTo(const Scenario& s, std::ostream* out) {
    *out << s.job->name << " " << s.fault;
    if (s.batch > 0) *out << " by " << s.batch;
}

inline const char* formatName(std::int16_t format) { return format == AREA_FORMAT_SQUISH ? "Squish" : "Msg"; }

inline std::string scenarioName(const ::testing::TestParamInfo<Scenario>& info) {
    const Scenario& s = info.param;
    std::string name = std::string(s.job->name) + "_" + formatName(s.sourceFormat);
    if (s.job->type != JobType::Kill) name += std::string("_to_") + formatName(s.destinationFormat);
    name += std::string("_") + s.fault;
    return s.batch == 0 ? name : name + "_by_" + std::to_string(s.batch);
}

constexpr int MESSAGES = 12;
const std::string PROGRAM = "CORVANDER/2 0.95";
const std::string COPY_NOTE = "->Note: Message copied from SRC by " + PROGRAM + "\r\r";
const std::string TEAR_LINE = "\r--- " + PROGRAM + "\r";
const std::string OWN_ORIGIN_LINE = " * Origin: (2:240/5.0)\r";
const std::string FORWARD_TO = "Fwd Target";

// Every third message matches no job.
inline bool matches(int i) { return i % 3 != 0; }
inline std::string subjectOf(int i) { return (matches(i) ? "Msg " : "Note ") + std::to_string(i); }
inline std::string senderOf(int i) { return "Sender " + std::to_string(i); }
inline std::string textOf(int i) {
    return "Text of message " + std::to_string(i) + "\r" +
           std::string(static_cast<std::size_t>((i * 97) % 700), 'a' + i % 26) + "\rEnd\r";
}

inline NodeMessage original(int i) {
    NodeMessage message;
    message.header = messageHeader(senderOf(i), FidoAddress{2, 240, static_cast<std::int16_t>(100 + i), 0},
                                   matches(i) ? "All" : "Other", FidoAddress{2, 240, 5, 0}, subjectOf(i), 0,
                                   DateTimeParts{2026, 11, 3, 14, 5, 30});
    message.text = textOf(i);
    return message;
}

// Messages that the destination holds before the run; the middle one is
// deleted again, so that a Squish destination has a free frame to reuse.
const std::vector<std::string> OLD_SUBJECTS = {"Old 1", "Old 3"};

// Options that run the test build of tulmex (TULMEX_FAULTS_PATH) with
// `fault` ("kill", "enospc" or "eio") injected at its k-th file call and,
// unless `batch` is 0, that many messages per batch; the file `mark` appears
// when the fault fires.
inline RunOptions faultOptions(const std::string& fault, int k, const std::string& mark, std::size_t batch = 0) {
    RunOptions options;
    options.program = TULMEX_FAULTS_PATH;
    options.environment = {{"TULM_FAULT", fault + ":" + std::to_string(k)}, {"TULM_FAULT_MARK", mark}};
    if (batch > 0) options.environment.push_back({"TULM_BATCH_MESSAGES", std::to_string(batch)});
    return options;
}

// One job run of a scenario on a fresh node, and the checks of what it left.
class JobRunCheck {
public:
    // `destination`: the destination area's path within the node.
    explicit JobRunCheck(const Scenario& scenario, const std::string& destination = "dst")
        : scenario_(scenario), destination_(destination) {}

    const Scenario& scenario() const { return scenario_; }
    JobType type() const { return scenario().job->type; }
    bool hasDestination() const { return type() != JobType::Kill; }
    std::string sourcePath(const Node& node) const { return node.file("src"); }
    std::string destinationPath(const Node& node) const { return node.file(destination_); }

    // squish.cfg, the job and the source area; the destination area too
    // unless `withDestination` is false (the caller makes it with makeDestination).
    void makeNode(Node& node, bool withDestination = true) const {
        node.writeSquishCfg("Address 2:240/5\n" + areaLine("SRC", "src", scenario().sourceFormat) +
                            areaLine("DST", destination_.c_str(), scenario().destinationFormat));
        std::vector<NodeMessage> originals;
        for (int i = 1; i <= MESSAGES; ++i) originals.push_back(original(i));
        makeArea(sourcePath(node), scenario().sourceFormat, originals);
        if (hasDestination() && withDestination) makeDestination(node);
        node.writeConfig(jobConfig(node));
    }

    // The destination with two old messages and, in a Squish base, a free frame.
    void makeDestination(const Node& node) const {
        std::vector<NodeMessage> old;
        for (int i = 1; i <= 3; ++i) {
            NodeMessage message = original(i);
            std::strcpy(message.header.subject, ("Old " + std::to_string(i)).c_str());
            message.text = i == 2 ? std::string(3000, 'x') : "Old text\r";
            old.push_back(message);
        }
        makeArea(destinationPath(node), scenario().destinationFormat, old);
        deleteBySubject(destinationPath(node), scenario().destinationFormat, "Old 2");
    }

    static void deleteBySubject(const std::string& path, std::int16_t format, const std::string& subject) {
        std::unique_ptr<AreaHandle> area = openMessageArea(path, AREA_EXISTING, format);
        ASSERT_TRUE(area);
        area->setCurrentMessage(0);
        while (area->currentMessage() < area->highestMessage()) {
            std::unique_ptr<MessageHandle> message = area->openMessage(OPEN_READ, MESSAGE_NEXT);
            ASSERT_TRUE(message);
            MessageHeader header;
            message->readMessage(&header, 0, 0, nullptr, 0, nullptr);
            message->closeMessage();
            if (header.subject == subject) {
                ASSERT_EQ(area->deleteMessage(area->currentMessage()), 0);
                break;
            }
        }
        ASSERT_EQ(area->closeMessageArea(), 0);
    }

    static void makeArea(const std::string& path, std::int16_t format, const std::vector<NodeMessage>& messages) {
        if (format == AREA_FORMAT_MSG) std::filesystem::create_directories(path);
        EXPECT_TRUE(appendMessages(path, format, messages)) << path;
    }

    // A job of type Job on SRC for the subjects with "msg" in them, into DST.
    template <class Job>
    static Job sortingJob() {
        Job job = defaultJob<Job>("Job", "SRC", 5);
        job.subject = "msg";
        if constexpr (!std::is_same_v<Job, KillJob>) job.destination = "DST";
        return job;
    }

    ConfigFileBuilder jobConfig(const Node& node) const {
        ConfigFileBuilder config = node.config("Hans Meier");
        switch (type()) {
        case JobType::Move: config.record(TAG_MOVE_JOB, sortingJob<MoveJob>()); break;
        case JobType::Copy: config.record(TAG_COPY_JOB, sortingJob<CopyJob>()); break;
        case JobType::Forward: {
            // By recipient alone: a Squish source goes through its index.
            ForwardJob job = sortingJob<ForwardJob>();
            job.subject = "*";
            job.toName = "All";
            job.forwardToName = FORWARD_TO;
            job.forwardToAddress = FidoAddress{2, 240, 1, 0};
            config.record(TAG_FORWARD_JOB, job);
            break;
        }
        case JobType::Reject: config.record(TAG_REJECT_JOB, sortingJob<RejectJob>()); break;
        case JobType::Kill: config.record(TAG_KILL_JOB, sortingJob<KillJob>()); break;
        }
        return config;
    }

    BaseCheck checkArea(const std::string& path, std::int16_t format) const {
        return format == AREA_FORMAT_SQUISH ? checkSquishBase(path) : checkMsgDirectory(path);
    }

    // The tail that a forward or notice ends with in the destination.
    std::string writtenTail() const {
        return scenario().destinationFormat == AREA_FORMAT_SQUISH ? TEAR_LINE + OWN_ORIGIN_LINE : TEAR_LINE;
    }

    // The original that a destination message was made from, 0 for an old
    // message; -1 when it is none of these or not whole.
    int madeFrom(const CheckedMessage& message) const {
        for (const std::string& old : OLD_SUBJECTS)
            if (message.subject == old) return message.text == "Old text\r" ? 0 : -1;
        for (int i = 1; i <= MESSAGES; ++i) {
            const std::string text = textOf(i);
            switch (type()) {
            case JobType::Move:
                if (message.subject == subjectOf(i)) return message.text == text ? i : -1;
                break;
            case JobType::Copy:
                if (message.subject == subjectOf(i)) return message.text == COPY_NOTE + text ? i : -1;
                break;
            case JobType::Forward:
                if (message.subject == subjectOf(i))
                    return message.toName == FORWARD_TO && wholeQuote(message.text, text) ? i : -1;
                break;
            case JobType::Reject:
                if (message.toName == senderOf(i))
                    return message.subject == "Message rejected to you" &&
                                   message.text.find(">Original Subject: " + subjectOf(i) + "\r") !=
                                       std::string::npos &&
                                   wholeQuote(message.text, text)
                               ? i
                               : -1;
                break;
            case JobType::Kill: break;
            }
        }
        return -1;
    }

    bool wholeQuote(const std::string& written, const std::string& text) const {
        const std::string tail = writtenTail();
        return written.find(">Original text:\r\r" + text) != std::string::npos && written.size() >= tail.size() &&
               written.compare(written.size() - tail.size(), tail.size(), tail) == 0;
    }

    // The subjects of the reported messages, in report order.
    std::vector<std::string> reportedSubjects(const std::string& console) const {
        std::vector<std::string> subjects;
        std::istringstream lines(console);
        bool inReport = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(scenario().job->reportHeading, 0) == 0) inReport = true;
            if (inReport && line.rfind("      S: ", 0) == 0) {
                subjects.push_back(line.substr(9));
                inReport = false;
            }
        }
        return subjects;
    }

    // Counts of each original in the source and in the destination, after
    // checking both bases; records what is wrong in `failures`.
    struct Counts {
        std::map<int, int> inSource;
        std::map<int, int> inDestination;
        std::map<int, bool> markedReceived;
    };

    // A Squish message's received mark in its header and in its index hash:
    // the index is never marked ahead of the header, and after a single
    // failed write ("eio") the two agree.
    void checkReceivedMark(const CheckedMessage& message, std::int16_t format, std::ostringstream& failures) const {
        if (format != AREA_FORMAT_SQUISH) return;
        bool inHeader = (message.attributes & ATTR_RECEIVED) != 0;
        if (message.receivedInIndex && !inHeader)
            failures << message.subject << ": marked received in the index, not in the header\n";
        if (std::string(scenario().fault) == "eio" && message.receivedInIndex != inHeader)
            failures << message.subject << ": header and index disagree on the received mark\n";
    }

    Counts countMessages(const Node& node, std::ostringstream& failures) const {
        Counts counts;
        BaseCheck source = checkArea(sourcePath(node), scenario().sourceFormat);
        if (!source.consistent()) failures << "source base:\n" << source.describe();
        for (const CheckedMessage& message : source.messages) {
            checkReceivedMark(message, scenario().sourceFormat, failures);
            int found = 0;
            for (int i = 1; i <= MESSAGES && found == 0; ++i)
                if (message.subject == subjectOf(i)) found = i;
            if (found == 0) continue;  // a message appended after the run
            if (message.text != textOf(found) || message.fromName != senderOf(found))
                failures << "source message " << found << " is not whole\n";
            ++counts.inSource[found];
            counts.markedReceived[found] = (message.attributes & ATTR_RECEIVED) != 0;
        }
        if (!hasDestination()) return counts;
        BaseCheck destination = checkArea(destinationPath(node), scenario().destinationFormat);
        if (!destination.consistent()) failures << "destination base:\n" << destination.describe();
        for (const CheckedMessage& message : destination.messages) {
            checkReceivedMark(message, scenario().destinationFormat, failures);
            if (message.subject == "Appended") continue;
            int from = madeFrom(message);
            if (from < 0) failures << "destination holds a message that is not whole: " << message.subject << "\n";
            if (from > 0) ++counts.inDestination[from];
        }
        return counts;
    }

    // No loss, no message written twice, nothing done to a message that
    // does not match; with `complete`, every match was acted on.
    void checkNoLoss(const Counts& counts, bool complete, bool afterSecondRun, std::ostringstream& failures) const {
        for (int i = 1; i <= MESSAGES; ++i) {
            int inSource = counts.inSource.count(i) ? counts.inSource.at(i) : 0;
            int inDestination = counts.inDestination.count(i) ? counts.inDestination.at(i) : 0;
            bool marked = counts.markedReceived.count(i) && counts.markedReceived.at(i);
            std::string which = "message " + std::to_string(i) + ": ";
            if (inSource > 1) failures << which << "twice in the source\n";
            if (!matches(i)) {
                if (inSource == 0) failures << which << "does not match, yet is gone from the source\n";
                if (inDestination != 0) failures << which << "does not match, yet is in the destination\n";
                continue;
            }
            if (!afterSecondRun && inDestination > 1) failures << which << "written twice\n";
            switch (type()) {
            case JobType::Move:
            case JobType::Reject:
                if (inSource + inDestination == 0) failures << which << "lost\n";
                if (complete && (inSource != 0 || inDestination == 0)) failures << which << "not acted on\n";
                break;
            case JobType::Copy:
            case JobType::Forward:
                if (inSource != 1) failures << which << "lost from the source\n";
                if (marked && inDestination == 0) failures << which << "marked received without its copy\n";
                if (complete && (!marked || inDestination == 0)) failures << which << "not acted on\n";
                break;
            case JobType::Kill:
                if (complete && inSource != 0) failures << which << "not killed\n";
                break;
            }
        }
    }

    // A Move or Reject cut off anywhere leaves at most one batch of messages
    // both in the source and (or their notices) in the destination. With the
    // program's own bound every message of the test is one batch, so this
    // bites at the smaller batches.
    void checkAtMostABatchInBoth(const Counts& counts, std::ostringstream& failures) const {
        if (type() != JobType::Move && type() != JobType::Reject) return;
        std::size_t inBoth = 0;
        for (int i = 1; i <= MESSAGES; ++i) inBoth += counts.inSource.count(i) && counts.inDestination.count(i);
        std::size_t bound = scenario().batch > 0 ? scenario().batch : MESSAGES;
        if (inBoth > bound) failures << inBoth << " messages in both areas, more than one batch of " << bound << "\n";
    }

    void checkReports(const RunResult& run, const Counts& counts, std::ostringstream& failures) const {
        std::map<std::string, int> seen;
        for (const std::string& subject : reportedSubjects(run.out)) {
            if (++seen[subject] == 2) failures << "reported twice: " << subject << "\n";
            if (type() == JobType::Kill) continue;
            int i = 0;
            for (int candidate = 1; candidate <= MESSAGES; ++candidate)
                if (subjectOf(candidate) == subject) i = candidate;
            if (i == 0 || !counts.inDestination.count(i))
                failures << "reported, not in the destination: " << subject << "\n";
        }
    }

    // The subjects of the report blocks in the log, in order.
    std::vector<std::string> loggedSubjects(const std::string& log) const {
        std::vector<std::string> subjects;
        std::istringstream lines(log);
        bool inReport = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.size() < 20) continue;
            const std::string event = line.substr(20);
            if (event.rfind(scenario().job->reportHeading, 0) == 0) inReport = true;
            if (inReport && event.rfind("      S: ", 0) == 0) {
                subjects.push_back(event.substr(9));
                inReport = false;
            }
        }
        return subjects;
    }

    // Every message the log reports has its change in the bases, and the
    // console reports no message the log lacks (the log is written first);
    // a run that ended by itself shows the same reports in both.
    void checkLogAgainstBases(const RunResult& run, const std::string& log, const Counts& counts, bool killed,
                              std::ostringstream& failures) const {
        std::vector<std::string> logged = loggedSubjects(log);
        for (const std::string& subject : logged) {
            int i = 0;
            for (int candidate = 1; candidate <= MESSAGES; ++candidate)
                if (subjectOf(candidate) == subject) i = candidate;
            bool inSource = counts.inSource.count(i) != 0;
            bool inDestination = counts.inDestination.count(i) != 0;
            bool marked = counts.markedReceived.count(i) && counts.markedReceived.at(i);
            bool done = false;
            switch (type()) {
            case JobType::Move:
            case JobType::Reject: done = !inSource && inDestination; break;
            case JobType::Kill: done = !inSource; break;
            case JobType::Copy:
            case JobType::Forward: done = inDestination && marked; break;
            }
            if (i == 0 || !done) failures << "the log reports a change that is not in the bases: " << subject << "\n";
        }
        std::vector<std::string> shown = reportedSubjects(run.out);
        for (const std::string& subject : shown)
            if (std::find(logged.begin(), logged.end(), subject) == logged.end())
                failures << "on the console, not in the log: " << subject << "\n";
        if (!killed && shown != logged) failures << "console and log report different messages\n";
    }

    bool hasFailureLines(const std::string& log) const {
        for (const std::string& line : scenario().job->failureLogLines)
            if (log.find(line) != std::string::npos) return true;
        return false;
    }

    // Runs the job.
    RunResult run(const Node& node, RunOptions options = {}) const {
        options.outputLimit = 1 << 20;
        return node.run({scenario().job->switchText, "-a"}, options);
    }

    // What a run left: `faulted` when a call of the library failed under it,
    // `killed` when it was ended from outside. A run that reports no failure
    // must have done the whole job.
    void checkRun(const Node& node, const RunResult& run, bool faulted, bool killed,
                  std::ostringstream& failures) const {
        std::string log = readFileBytes(node.file("tulm2.log"));
        bool reported = hasFailureLines(log);
        if (run.outputCut) failures << "the run did not end: its output went past 1 MB\n";
        if (!killed) {
            if (run.exitCode != 0) failures << "exit code " << run.exitCode << "\n";
            if (reported && !faulted) failures << "failure lines without a fault\n";
        } else if (run.exitCode != 128 + SIGKILL) {
            failures << "not killed: exit code " << run.exitCode << "\n";
        }
        Counts counts = countMessages(node, failures);
        checkTemporaryFiles(node, temporaryFilesAllowed(faulted, killed), failures);
        if (!killed && !reported) {
            std::ostringstream incomplete;
            checkNoLoss(counts, true, false, incomplete);
            if (!incomplete.str().empty())
                failures << "no failure lines, yet the job is not done:\n" << incomplete.str();
        }
        checkNoLoss(counts, false, false, failures);
        checkAtMostABatchInBoth(counts, failures);
        checkReports(run, counts, failures);
        checkLogAgainstBases(run, log, counts, killed, failures);
        if (!failures.str().empty()) failures << "console:\n" << run.out << "log:\n" << log;
    }

    // The temporary files of a writer that a run may leave: none when no call
    // failed under it; one when it was killed or a single call failed (that
    // call may be the removal of the file); any number when every call
    // failed from some call on (the removals too).
    std::size_t temporaryFilesAllowed(bool faulted, bool killed) const {
        if (!faulted && !killed) return 0;
        return std::string(scenario().fault) == "enospc" ? SIZE_MAX : 1;
    }

    // No *.MSG area holds more than `allowed` temporary files of a writer.
    void checkTemporaryFiles(const Node& node, std::size_t allowed, std::ostringstream& failures) const {
        for (const auto& [path, format] : {std::pair{sourcePath(node), scenario().sourceFormat},
                                           std::pair{destinationPath(node), scenario().destinationFormat}})
            if (format == AREA_FORMAT_MSG && (hasDestination() || path == sourcePath(node))) {
                std::vector<std::string> left = checkMsgDirectory(path).temporaryFiles;
                if (left.size() > allowed)
                    for (const std::string& name : left) failures << path << ": temporary file " << name << " left\n";
            }
    }

    // A further message through the library on each base, then a second run
    // without a fault, which must finish the job.
    void appendAndRunAgain(const Node& node, std::ostringstream& failures) const {
        std::ostringstream found;
        NodeMessage appended = original(MESSAGES + 1);
        std::strcpy(appended.header.subject, "Appended");
        if (!appendMessages(sourcePath(node), scenario().sourceFormat, {appended}))
            found << "no message can be appended to the source\n";
        if (hasDestination() && !appendMessages(destinationPath(node), scenario().destinationFormat, {appended}))
            found << "no message can be appended to the destination\n";
        std::remove(node.file("tulm2.log").c_str());
        RunResult again = node.run({scenario().job->switchText, "-a"});
        std::string log = readFileBytes(node.file("tulm2.log"));
        if (again.exitCode != 0 || log.find("!!") != std::string::npos || log.find("Can't") != std::string::npos)
            found << "the second run failed:\n" << again.out;
        checkNoLoss(countMessages(node, found), true, true, found);
        // A third run finds nothing to complain about either.
        std::remove(node.file("tulm2.log").c_str());
        RunResult third = node.run({scenario().job->switchText, "-a"});
        log = readFileBytes(node.file("tulm2.log"));
        if (third.exitCode != 0 || log.find("!!") != std::string::npos || log.find("Can't") != std::string::npos)
            found << "the third run failed:\n" << third.out;
        checkNoLoss(countMessages(node, found), true, true, found);
        for (const auto& [path, format] : {std::pair{sourcePath(node), scenario().sourceFormat},
                                           std::pair{destinationPath(node), scenario().destinationFormat}})
            if (hasDestination() || path == sourcePath(node))
                if (!checkArea(path, format).settled) found << path << ": the index and the header still disagree\n";
        if (!found.str().empty()) failures << "after a further message and a second run:\n" << found.str();
    }

private:
    Scenario scenario_;
    std::string destination_;
};

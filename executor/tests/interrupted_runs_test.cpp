// The real tulmex interrupted during long Move jobs: killed at random moments,
// ended by SIGINT, SIGTERM and SIGHUP, killed after it showed k messages. After
// each: both bases consistent, no message lost, at most one batch of messages
// in both areas, every report in the log true of the bases, and a next run
// that finishes the job without an error line.
#include "base_checker.h"
#include "batch_bounds.h"
#include "node_builder.h"
#include "node_fixture.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

constexpr int BATCH = static_cast<int>(BATCH_MESSAGES);
constexpr int MESSAGES = 2000;

std::string subjectOf(int i) { return "Msg " + std::to_string(i); }

struct FormatPair {
    std::int16_t source;
    std::int16_t destination;
};

const char* formatName(std::int16_t format) { return format == AREA_FORMAT_SQUISH ? "Squish" : "Msg"; }

std::string pairName(const ::testing::TestParamInfo<FormatPair>& info) {
    return std::string(formatName(info.param.source)) + "_to_" + formatName(info.param.destination);
}

const FormatPair ALL_PAIRS[] = {{AREA_FORMAT_SQUISH, AREA_FORMAT_SQUISH},
                                {AREA_FORMAT_SQUISH, AREA_FORMAT_MSG},
                                {AREA_FORMAT_MSG, AREA_FORMAT_SQUISH},
                                {AREA_FORMAT_MSG, AREA_FORMAT_MSG}};

// The subjects of the report blocks in console or log text, in order.
std::vector<std::string> reportedSubjects(const std::string& text) {
    std::vector<std::string> subjects;
    std::istringstream lines(text);
    const std::string prefix = "      S: ";
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = line.find(prefix);
        if (at == 0 || at == 20) subjects.push_back(line.substr(at + prefix.size()));
    }
    return subjects;
}

// A node whose Move job moves every message of SRC into DST.
class MoveNode {
public:
    explicit MoveNode(const FormatPair& formats, int messages = MESSAGES) : formats_(formats) {
        node.writeSquishCfg("Address 2:240/5\n" + areaLine("SRC", "src", formats.source) +
                            areaLine("DST", "dst", formats.destination));
        std::vector<NodeMessage> originals;
        for (int i = 1; i <= messages; ++i) {
            NodeMessage message;
            message.header = messageHeader("Sender", FidoAddress{2, 240, 7, 0}, "All", FidoAddress{2, 240, 5, 0},
                                           subjectOf(i), 0, DateTimeParts{2026, 11, 3, 14, 5, 30});
            message.text =
                "Text of " + subjectOf(i) + "\r" + std::string(static_cast<std::size_t>(i % 300), 'x') + "\r";
            originals.push_back(message);
        }
        for (const auto& [path, format] :
             {std::pair{sourcePath(), formats.source}, std::pair{destinationPath(), formats.destination}}) {
            if (format == AREA_FORMAT_MSG) std::filesystem::create_directories(path);
            EXPECT_TRUE(appendMessages(path, format, path == sourcePath() ? originals : std::vector<NodeMessage>{}));
        }
        MoveJob job = defaultJob<MoveJob>("All", "SRC", 5);
        job.destination = "DST";
        node.writeConfig(node.config("Hans Meier").record(TAG_MOVE_JOB, job));
    }

    std::string sourcePath() const { return node.file("src"); }
    std::string destinationPath() const { return node.file("dst"); }
    std::string log() const { return readFileBytes(node.file("tulm2.log")); }

    BaseCheck check(const std::string& path, std::int16_t format) const {
        return format == AREA_FORMAT_SQUISH ? checkSquishBase(path) : checkMsgDirectory(path);
    }

    // How often each subject is in the area; records inconsistency in `failures`.
    std::map<std::string, int> counts(const std::string& path, std::int16_t format,
                                      std::ostringstream& failures) const {
        BaseCheck base = check(path, format);
        if (!base.consistent()) failures << path << " is not consistent:\n" << base.describe();
        std::map<std::string, int> counted;
        for (const CheckedMessage& message : base.messages) ++counted[message.subject];
        return counted;
    }

    struct State {
        std::map<std::string, int> source;
        std::map<std::string, int> destination;
        int inBoth = 0;
    };

    // The state of both bases; nothing lost, none twice in the source.
    State state(std::ostringstream& failures, int messages = MESSAGES) const {
        State s{counts(sourcePath(), formats_.source, failures),
                counts(destinationPath(), formats_.destination, failures), 0};
        for (int i = 1; i <= messages; ++i) {
            const std::string subject = subjectOf(i);
            int inSource = s.source.count(subject) ? s.source.at(subject) : 0;
            int inDestination = s.destination.count(subject) ? s.destination.at(subject) : 0;
            if (inSource + inDestination == 0) failures << subject << " is lost\n";
            if (inSource > 1) failures << subject << " is twice in the source\n";
            if (inSource > 0 && inDestination > 0) ++s.inBoth;
        }
        return s;
    }

    // Every message the log reports as moved is in the destination and not
    // in the source.
    void checkLogIsTrue(const State& s, std::ostringstream& failures) const {
        for (const std::string& subject : reportedSubjects(log())) {
            if (s.source.count(subject)) failures << "reported as moved, still in the source: " << subject << "\n";
            if (!s.destination.count(subject))
                failures << "reported as moved, not in the destination: " << subject << "\n";
        }
    }

    // A run without a fault after an interrupted one: it ends normally
    // without an error line and leaves every message moved, at most one
    // batch of them twice in the destination.
    void finishAndCheck(std::ostringstream& failures) const {
        std::remove(node.file("tulm2.log").c_str());
        RunResult again = node.run({"-m"});
        std::string log = this->log();
        if (again.exitCode != 0 || log.find("!!") != std::string::npos || log.find("Can't") != std::string::npos)
            failures << "the next run failed: exit " << again.exitCode << "\n" << log;
        State s = state(failures);
        int twice = 0;
        for (int i = 1; i <= MESSAGES; ++i) {
            const std::string subject = subjectOf(i);
            if (s.source.count(subject)) failures << subject << " is still in the source after the next run\n";
            if (s.destination.count(subject) && s.destination.at(subject) > 1) twice += s.destination.at(subject) - 1;
        }
        if (twice > BATCH) failures << twice << " messages are twice in the destination\n";
    }

    RunOptions options() const {
        RunOptions options;
        options.hangLimitSeconds = 120;
        return options;
    }

    Node node;

private:
    FormatPair formats_;
};

unsigned testSeed() {
    const char* text = std::getenv("TULM_TEST_SEED");
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : std::random_device{}();
}

class InterruptedMove : public ::testing::TestWithParam<FormatPair> {};

// Killed at a random moment of real time: at most one batch in both areas,
// no report in the log that the bases contradict, a next run that finishes.
TEST_P(InterruptedMove, KillAtARandomMomentLeavesAtMostOneBatchInBoth) {
    const unsigned seed = testSeed();
    std::mt19937 random(seed);
    // How long a whole run takes here, to spread the kills over it.
    long wholeRunMicroseconds = 0;
    {
        MoveNode whole(GetParam());
        auto start = std::chrono::steady_clock::now();
        RunResult run = whole.node.run({"-m"}, whole.options());
        wholeRunMicroseconds = static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
        ASSERT_EQ(run.exitCode, 0) << run.out;
    }
    constexpr int TRIALS = 4;
    for (int trial = 0; trial < TRIALS; ++trial) {
        long delay = std::uniform_int_distribution<long>(0, wholeRunMicroseconds)(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + " (TULM_TEST_SEED), trial " + std::to_string(trial) +
                     ", kill after " + std::to_string(delay) + " us");
        MoveNode move(GetParam());
        RunResult run;
        {
            TulmexProcess process(move.node.path(), {"tulm2.cfg", "-m"}, move.options());
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            process.signal(SIGKILL);
            run = process.wait();
        }
        std::ostringstream failures;
        MoveNode::State s = move.state(failures);
        if (s.inBoth > BATCH) failures << s.inBoth << " messages are in both areas\n";
        move.checkLogIsTrue(s, failures);
        move.finishAndCheck(failures);
        ASSERT_TRUE(failures.str().empty()) << failures.str();
    }
}

struct StopCase {
    int signal;
    const char* name;
};

// SIGINT, SIGTERM and SIGHUP end the run at the next message: the batch
// begun is committed, so no message is in both areas; the log holds exactly
// the messages moved, its end line and the stop; the exit code is not 0.
TEST_P(InterruptedMove, StopSignalEndsTheRunAtAMessageBoundary) {
    for (const StopCase& stop :
         {StopCase{SIGINT, "SIGINT"}, StopCase{SIGTERM, "SIGTERM"}, StopCase{SIGHUP, "SIGHUP"}}) {
        SCOPED_TRACE(stop.name);
        MoveNode move(GetParam());
        RunResult run;
        {
            TulmexProcess process(move.node.path(), {"tulm2.cfg", "-m"}, move.options());
            ASSERT_TRUE(process.readUntil("Moved Msg (")) << process.out;
            process.signal(stop.signal);
            run = process.wait();
        }
        EXPECT_EQ(run.exitCode, 128 + stop.signal) << run.out;
        const std::string ended = "Run ended by signal " + std::to_string(stop.signal);
        EXPECT_NE(run.out.find(ended + "\n"), std::string::npos) << run.out;
        std::string log = move.log();
        EXPECT_NE(log.find("!!" + ended + "\n"), std::string::npos) << log;
        EXPECT_NE(log.find("End CORVANDER/2 0.95\n\n"), std::string::npos) << log;

        std::ostringstream failures;
        MoveNode::State s = move.state(failures);
        if (s.inBoth != 0) failures << s.inBoth << " messages are in both areas\n";
        if (s.source.empty()) failures << "the run was not stopped before its end\n";
        move.checkLogIsTrue(s, failures);
        std::set<std::string> logged;
        for (const std::string& subject : reportedSubjects(log)) logged.insert(subject);
        for (const auto& [subject, count] : s.destination)
            if (!logged.count(subject)) failures << "moved, not in the log: " << subject << "\n";
        if (reportedSubjects(run.out) != reportedSubjects(log))
            failures << "console and log report different messages\n";
        move.finishAndCheck(failures);
        ASSERT_TRUE(failures.str().empty()) << failures.str();
    }
}

// Killed once the console has shown k messages: the log holds them.
TEST_P(InterruptedMove, LogHoldsWhatTheConsoleShowedBeforeAKill) {
    for (int k : {1, BATCH + 1}) {
        SCOPED_TRACE("k = " + std::to_string(k));
        MoveNode move(GetParam());
        std::vector<std::string> shown;
        {
            TulmexProcess process(move.node.path(), {"tulm2.cfg", "-m"}, move.options());
            ASSERT_TRUE(process.readUntil("      S: " + subjectOf(k) + "\n")) << "the run ended first";
            process.signal(SIGKILL);
            process.wait();
            shown = reportedSubjects(process.out);
        }
        ASSERT_GE(shown.size(), static_cast<std::size_t>(k));
        std::set<std::string> logged;
        for (const std::string& subject : reportedSubjects(move.log())) logged.insert(subject);
        for (const std::string& subject : shown) EXPECT_TRUE(logged.count(subject)) << subject << " is not in the log";
        std::ostringstream failures;
        move.checkLogIsTrue(move.state(failures), failures);
        move.finishAndCheck(failures);
        EXPECT_TRUE(failures.str().empty()) << failures.str();
    }
}

INSTANTIATE_TEST_SUITE_P(FormatPairs, InterruptedMove, ::testing::ValuesIn(ALL_PAIRS), pairName);

}  // namespace

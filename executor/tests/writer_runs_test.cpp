// The Move, Copy, Forward and Reject runs of the real tulmex on real message
// bases: actions, reports, log blocks and the messages they write.
#include "batch_bounds.h"
#include "node_builder.h"
#include "node_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <tuple>

namespace {

// The two lines that every run which gets to its work prints first on the console.
const std::string PREAMBLE = "CORVANDER/2 0.95\nWorking, please wait ....\n";
// Log lines as node.log() gives them, with stamps shown as "@ "; the end line is followed by an
// empty line.
const std::string LOG_BEGIN = "@ Begin CORVANDER/2 0.95\n";
const std::string LOG_END = "@ End CORVANDER/2 0.95\n\n";
// The indent of each log line that continues a block.
const std::string BLANKS(20, ' ');
// The control line that the program writes into each forwarded and each rejected message.
const std::string PID = "\x01PID: CORVANDER/2 0.95";
// The written date of every test message; Move carries it over to the destination.
const DateTimeParts WRITTEN{2026, 11, 3, 14, 5, 30};

const FidoAddress UWE_ADDRESS{2, 240, 10, 0};
const FidoAddress ANNA_ADDRESS{2, 240, 12, 3};
const FidoAddress OWN_ADDRESS{2, 240, 5, 0};
const FidoAddress ANY{-1, -1, -1, -1};

// Builds a test message with the fixed written date; by default its control text is one MSGID
// line.
NodeMessage message(const IString& from, const FidoAddress& origin, const IString& to, const FidoAddress& destination,
                    const IString& subject, const std::string& text, std::uint32_t attributes = 0,
                    const std::string& control = "\x01MSGID: 2:240/10 12345678") {
    NodeMessage m;
    m.header = messageHeader(from, origin, to, destination, subject, attributes, WRITTEN);
    m.control = control;
    m.text = text;
    return m;
}

// The first Address is the node's main one and the second serves zone 1. NETMAIL and BAD, without
// -$, are *.MSG areas and the others Squish. GONE lies in a directory that newNode never makes, so
// it cannot be opened.
const char* const SQUISH_CFG =
    "Address 2:240/5\n"
    "Address 1:230/8\n"
    "NetArea   NETMAIL  net\n"
    "EchoArea  ECHO     echo -$\n"
    "LocalArea LOCAL    local -$\n"
    "BadArea   BAD      bad\n"
    "LocalArea GONE     nowhere/gone -$\n";

// Turns a header's fixed char field into a string ending at its first NUL, so that EXPECT_EQ
// compares text rather than pointers.
std::string field(const char* text) { return text; }

// The attributes without the bit that the Squish format sets on every write
// (the message's id is present).
std::uint32_t attributesOf(const NodeMessage& message) { return message.header.attributes & ~0x20000u; }

// An area as squish.cfg names it: tag, path below the node and storage format. The four constants
// below match SQUISH_CFG.
struct TestArea {
    const char* tag;
    const char* path;
    std::int16_t format;
};
const TestArea NETMAIL{"NETMAIL", "net", AREA_FORMAT_MSG};
const TestArea ECHO{"ECHO", "echo", AREA_FORMAT_SQUISH};
const TestArea LOCAL{"LOCAL", "local", AREA_FORMAT_SQUISH};
const TestArea BAD{"BAD", "bad", AREA_FORMAT_MSG};

// A node with the areas of SQUISH_CFG, all empty.
std::unique_ptr<Node> newNode() {
    // The message API needs its default zone before any area is written.
    ApiInfo info;
    info.defaultZone = 2;
    startMessageApi(info);
    auto node = std::make_unique<Node>();
    node->writeSquishCfg(SQUISH_CFG);
    for (const TestArea* area : {&NETMAIL, &ECHO, &LOCAL, &BAD}) {
        // A *.MSG area is a directory, which must exist before the empty area can be written; a
        // Squish area gets its files from appending no messages.
        if (area->format == AREA_FORMAT_MSG) std::filesystem::create_directories(node->file(area->path));
        // ADD_FAILURE rather than an assertion, because a fatal gtest assertion cannot be used in
        // a function that returns a value.
        if (!appendMessages(node->file(area->path), area->format, {})) ADD_FAILURE() << "area " << area->tag;
    }
    return node;
}

void fill(const Node& node, const TestArea& area, const std::vector<NodeMessage>& messages) {
    // On failure the assertion ends only this helper; the calling test goes on.
    ASSERT_TRUE(appendMessages(node.file(area.path), area.format, messages));
}

// The messages of an area in number order, read whole; text and control
// text end at their first NUL.
std::vector<NodeMessage> messagesOf(const Node& node, const TestArea& testArea) {
    std::vector<NodeMessage> all;
    std::unique_ptr<AreaHandle> area = openMessageArea(node.file(testArea.path), AREA_EXISTING, testArea.format);
    if (!area) return all;
    area->setCurrentMessage(0);
    // Each MESSAGE_NEXT open moves the current number on; a failed open ends the list early
    // instead of looping forever.
    while (area->currentMessage() < area->highestMessage()) {
        std::unique_ptr<MessageHandle> handle = area->openMessage(OPEN_READ, MESSAGE_NEXT);
        if (!handle) break;
        NodeMessage message;
        // The buffers take the lengths that the message itself reports, so a whole message fits.
        message.text.assign(handle->messageTextLength(), '\0');
        message.control.assign(handle->messageControlLength(), '\0');
        handle->readMessage(&message.header, 0, static_cast<std::uint32_t>(message.text.size()), message.text.data(),
                            static_cast<std::uint32_t>(message.control.size()), message.control.data());
        handle->closeMessage();
        message.text.resize(std::strlen(message.text.c_str()));
        message.control.resize(std::strlen(message.control.c_str()));
        all.push_back(message);
    }
    area->closeMessageArea();
    return all;
}

// Every file below the node, by relative name, with its bytes.
std::map<std::string, std::string> nodeFiles(const Node& node) {
    std::map<std::string, std::string> all;
    // Keyed by the path relative to the node, so two snapshots compare file by file.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(node.path()))
        if (entry.is_regular_file())
            all[std::filesystem::relative(entry.path(), node.path()).string()] = readFileBytes(entry.path().string());
    return all;
}

// The log lines between "Begin " and "End ", stamps shown as "@ ".
std::string jobLog(const Node& node) {
    // A log that does not start with LOG_BEGIN and end with LOG_END, one run's worth, comes back
    // whole inside a marker, so the failing comparison shows it. Tests that run twice on one node
    // remove tulm2.log first for this reason.
    std::string log = node.log();
    if (log.rfind(LOG_BEGIN, 0) != 0 || log.size() < LOG_BEGIN.size() + LOG_END.size() ||
        log.compare(log.size() - LOG_END.size(), LOG_END.size(), LOG_END) != 0)
        return "(log without Begin and End: " + log + ")";
    // For example BEGIN + "@ X\n" + END yields "@ X\n", and a log of just Begin and End yields the
    // empty string.
    return log.substr(LOG_BEGIN.size(), log.size() - LOG_BEGIN.size() - LOG_END.size());
}

// One console block per handled message: heading, source and the three fields with right-aligned
// labels, any extra lines such as the forward target, then Dest and an empty line.
std::string reportBlock(const std::string& heading, const std::string& source, const std::string& from,
                        const std::string& to, const std::string& subject, const std::string& dest,
                        const std::vector<std::string>& extra = {}) {
    std::string block =
        heading + "\nSource: " + source + "\n   FROM: " + from + "\n     TO: " + to + "\n      S: " + subject + "\n";
    for (const std::string& line : extra) block += line + "\n";
    return block + "Dest: " + dest + "\n\n";
}

// The log's form of reportBlock: the heading follows "@ ", each further line is indented by 20
// blanks, and there is no empty line at the end.
std::string logBlock(const std::string& heading, const std::string& source, const std::string& from,
                     const std::string& to, const std::string& subject, const std::string& dest,
                     const std::vector<std::string>& extra = {}) {
    std::string block = "@ " + heading + "\n" + BLANKS + "Source: " + source + "\n" + BLANKS + "   FROM: " + from +
                        "\n" + BLANKS + "     TO: " + to + "\n" + BLANKS + "      S: " + subject + "\n";
    for (const std::string& line : extra) block += BLANKS + line + "\n";
    return block + BLANKS + "Dest: " + dest + "\n";
}

// ---- Move -------------------------------------------------------------------

TEST(WriterRuns, MoveCopiesWholeMessageClearsMarksAndDeletesSource) {
    // Squish to Squish, *.MSG to Squish and Squish to *.MSG, so that both readers and both writers
    // are covered.
    for (auto [source, destination] : {std::pair{ECHO, LOCAL}, std::pair{NETMAIL, LOCAL}, std::pair{ECHO, BAD}}) {
        SCOPED_TRACE(std::string(source.tag) + " -> " + destination.tag);
        auto node = newNode();
        // Marks that a move must clear or keep; the processed bit is set only on a Squish source.
        std::uint32_t marks = ATTR_RECEIVED | ATTR_SENT | ATTR_PRIVATE | ATTR_KILL_SENT |
                              (source.format == AREA_FORMAT_SQUISH ? ATTR_PROCESSED : 0);
        fill(*node, source,
             {message("Uwe Berger", UWE_ADDRESS, "Hans Meier", OWN_ADDRESS, "Hello", "Hi Hans!\rBye\r", marks),
              message("Uwe Berger", UWE_ADDRESS, "All", OWN_ADDRESS, "Public", "Hi all\r"),
              message("Anna Schmidt", ANNA_ADDRESS, "hans meier", OWN_ADDRESS, "Second", "Two\r")});
        ConfigFileBuilder config = node->config("Hans Meier");
        MoveJob job = defaultJob<MoveJob>("Mine", source.tag, 5);
        // The name also matches "hans meier" regardless of case, but not "All", so the middle
        // message stays.
        job.toName = "Hans Meier";
        job.destination = destination.tag;
        config.record(TAG_MOVE_JOB, job);
        node->writeConfig(config);

        RunResult run = node->run({"-m"});
        ASSERT_EQ(run.exitCode, 0);
        std::string src = source.tag, dst = destination.tag;
        EXPECT_EQ(run.out, PREAMBLE +
                               reportBlock("Moved Msg (Mine)", src, "Uwe Berger, 2:240/10.0", "Hans Meier, 2:240/5.0",
                                           "Hello", dst) +
                               reportBlock("Moved Msg (Mine)", src, "Anna Schmidt, 2:240/12.3", "hans meier, 2:240/5.0",
                                           "Second", dst));
        EXPECT_EQ(
            jobLog(*node),
            logBlock("Moved Msg (Mine)", src, "Uwe Berger, 2:240/10.0", "Hans Meier, 2:240/5.0", "Hello", dst) +
                logBlock("Moved Msg (Mine)", src, "Anna Schmidt, 2:240/12.3", "hans meier, 2:240/5.0", "Second", dst));

        // Moved messages are gone from the source; only the unmatched one remains.
        std::vector<NodeMessage> left = messagesOf(*node, source);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(field(left[0].header.subject), "Public");
        std::vector<NodeMessage> moved = messagesOf(*node, destination);
        ASSERT_EQ(moved.size(), 2u);
        EXPECT_EQ(field(moved[0].header.subject), "Hello");
        EXPECT_EQ(moved[0].text, "Hi Hans!\rBye\r");
        EXPECT_EQ(moved[0].control, "\x01MSGID: 2:240/10 12345678");
        // Received, sent and processed are cleared, while private and kill/sent survive the move.
        EXPECT_EQ(attributesOf(moved[0]), ATTR_PRIVATE | ATTR_KILL_SENT);
        // The written date is carried over from the source.
        EXPECT_EQ(moved[0].header.dateWritten.date, encodeDosStamp(WRITTEN).date);
        EXPECT_EQ(field(moved[1].header.fromName), "Anna Schmidt");
        // The sender's point survives the move.
        EXPECT_EQ(moved[1].header.origin.point, 3);
        EXPECT_EQ(moved[1].text, "Two\r");
    }
}

// Every message matches, so the scan deletes as it goes; each message must still be reported and
// moved exactly once and keep its place in the order.
TEST(WriterRuns, MovingEveryMessageVisitsEachOnce) {
    for (auto [source, destination] : {std::pair{ECHO, LOCAL}, std::pair{NETMAIL, BAD}}) {
        SCOPED_TRACE(source.tag);
        auto node = newNode();
        std::vector<NodeMessage> all;
        for (int i = 1; i <= 60; ++i)
            all.push_back(
                message("Uwe Berger", UWE_ADDRESS, "All", OWN_ADDRESS, "Number " + IString::number(i), "Text\r"));
        fill(*node, source, all);
        ConfigFileBuilder config = node->config("Hans Meier");
        MoveJob job = defaultJob<MoveJob>("All", source.tag, 5);
        job.destination = destination.tag;
        config.record(TAG_MOVE_JOB, job);
        node->writeConfig(config);

        RunResult run = node->run({"-m"});
        ASSERT_EQ(run.exitCode, 0);
        std::string console = run.out;
        std::size_t reports = 0;
        for (std::size_t at = console.find("Moved Msg ("); at != std::string::npos;
             at = console.find("Moved Msg (", at + 1))
            ++reports;
        // One report per message: none skipped and none repeated.
        EXPECT_EQ(reports, 60u);
        EXPECT_TRUE(messagesOf(*node, source).empty());
        std::vector<NodeMessage> moved = messagesOf(*node, destination);
        ASSERT_EQ(moved.size(), 60u);
        for (int i = 0; i < 60; ++i) EXPECT_EQ(field(moved[i].header.subject), "Number " + std::to_string(i + 1));
    }
}

// ---- Copy -------------------------------------------------------------------

// Marking a batch's sources received goes back to them: the scan then goes on
// after the batch, so that a job that copies received messages too copies
// each of them once.
TEST(WriterRuns, MarkingEveryMessageReceivedVisitsEachOnce) {
    // A full batch and 44 more, so the source spans more than one batch and ends in a partial one.
    constexpr int COUNT = static_cast<int>(BATCH_MESSAGES) + 44;
    for (const char* type : {"Copy", "Forward"}) {
        for (const TestArea& source : {ECHO, NETMAIL}) {
            SCOPED_TRACE(std::string(type) + " from " + source.tag);
            auto node = newNode();
            std::vector<NodeMessage> all;
            for (int i = 1; i <= COUNT; ++i)
                all.push_back(
                    message("Uwe Berger", UWE_ADDRESS, "All", OWN_ADDRESS, "Number " + IString::number(i), "Text\r"));
            fill(*node, source, all);
            ConfigFileBuilder config = node->config("Hans Meier");
            if (std::string(type) == "Copy") {
                CopyJob job = defaultJob<CopyJob>("All", source.tag, 5);
                // With received messages allowed, a source already marked in this run would be
                // copied again if the scan came back to it.
                job.unreceivedOnly = 0;
                job.destination = LOCAL.tag;
                config.record(TAG_COPY_JOB, job);
            } else {
                ForwardJob job = defaultJob<ForwardJob>("All", source.tag, 5);
                job.unreceivedOnly = 0;
                job.destination = LOCAL.tag;
                job.forwardToName = "Anna";
                job.forwardToAddress = ANNA_ADDRESS;
                config.record(TAG_FORWARD_JOB, job);
            }
            node->writeConfig(config);

            // Both switches are given, but the node holds only the one job of this pass.
            RunResult run = node->run({"-c", "-f"});
            ASSERT_EQ(run.exitCode, 0) << run.out;
            std::vector<std::string> written;
            for (const NodeMessage& copy : messagesOf(*node, LOCAL)) written.push_back(field(copy.header.subject));
            std::vector<std::string> expected;
            for (int i = 1; i <= COUNT; ++i) expected.push_back("Number " + std::to_string(i));
            // Each message is copied once, in source order.
            EXPECT_EQ(written, expected);
            // Every source ends up marked received.
            for (const NodeMessage& original : messagesOf(*node, source))
                EXPECT_NE(original.header.attributes & ATTR_RECEIVED, 0u) << original.header.subject;
        }
    }
}

TEST(WriterRuns, CopyToAreaPutsNoteFirstAndMarksSourceReceived) {
    // A *.MSG source copied into a Squish and into a *.MSG destination.
    for (const TestArea& destination : {LOCAL, BAD}) {
        SCOPED_TRACE(destination.tag);
        auto node = newNode();
        // The second message is already received and is left out, as the single report shows.
        fill(*node, NETMAIL,
             {message("Uwe Berger", UWE_ADDRESS, "Hans Meier", OWN_ADDRESS, "Keep this", "Body\r", ATTR_SENT),
              message("Uwe Berger", UWE_ADDRESS, "Hans Meier", OWN_ADDRESS, "Old one", "Seen\r", ATTR_RECEIVED)});
        ConfigFileBuilder config = node->config("Hans Meier");
        CopyJob job = defaultJob<CopyJob>("Keep", "NETMAIL", 5);
        job.destination = destination.tag;
        config.record(TAG_COPY_JOB, job);
        node->writeConfig(config);

        RunResult run = node->run({"-c"});
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, PREAMBLE + reportBlock("Copied Msg (Keep)", "NETMAIL", "Uwe Berger, 2:240/10.0",
                                                  "Hans Meier, 2:240/5.0", "Keep this", destination.tag));
        EXPECT_EQ(jobLog(*node), logBlock("Copied Msg (Keep)", "NETMAIL", "Uwe Berger, 2:240/10.0",
                                          "Hans Meier, 2:240/5.0", "Keep this", destination.tag));
        std::vector<NodeMessage> copies = messagesOf(*node, destination);
        ASSERT_EQ(copies.size(), 1u);
        // The copy's text starts with the note and an empty line, then the original text.
        EXPECT_EQ(copies[0].text, "->Note: Message copied from NETMAIL by CORVANDER/2 0.95\r\rBody\r");
        // Sent and received are cleared on the copy.
        EXPECT_EQ(attributesOf(copies[0]) & (ATTR_SENT | ATTR_RECEIVED), 0u);
        std::vector<NodeMessage> sources = messagesOf(*node, NETMAIL);
        ASSERT_EQ(sources.size(), 2u);
        // The source keeps its sent mark, gains received, and its text is unchanged.
        EXPECT_EQ(attributesOf(sources[0]), ATTR_SENT | ATTR_RECEIVED);
        EXPECT_EQ(sources[0].text, "Body\r");
    }
}

// The subject criterion "announce" matches "Announce: new echo" regardless of case, and does not
// match "Other".
TEST(WriterRuns, CopyToFileAppendsReport) {
    auto node = newNode();
    fill(*node, ECHO,
         {message("Uwe Berger", UWE_ADDRESS, "All", OWN_ADDRESS, "Announce: new echo",
                  "First line\rSEEN-BY: 240/5\r\x01PATH: 240/10\rLast\r"),
          message("Anna Schmidt", ANNA_ADDRESS, "All", OWN_ADDRESS, "Other", "x\r")});
    // Existing text in the report file stays, and the new report is appended after it.
    writeFileBytes(node->file("report.txt"), "earlier\n");
    ConfigFileBuilder config = node->config("Hans Meier");
    CopyJob job = defaultJob<CopyJob>("Report", "ECHO", 5);
    job.subject = "announce";
    job.destinationKind = DESTINATION_FILE;
    job.destination = "report.txt";
    // With setReceived 0 the source stays unmarked, as the last check shows.
    job.setReceived = 0;
    config.record(TAG_COPY_JOB, job);
    node->writeConfig(config);

    RunResult run = node->run({"-c"});
    ASSERT_EQ(run.exitCode, 0);
    // The report's header sits between two 57-dash rules. Its text has each "\r" turned into a
    // line break, the SEEN-BY and ^A lines left out, and an empty line after it.
    std::string rule(57, '-');
    EXPECT_EQ(readFileBytes(node->file("report.txt")),
              "earlier\n" + rule +
                  "\nMessage from :Uwe Berger, 2:240/10.0\n        Area :ECHO\n"
                  "          to :All, 2:240/5.0\n     Subject :Announce: new echo\n" +
                  rule + "\n\nFirst line\nLast\n\n");
    EXPECT_EQ(run.out, PREAMBLE + reportBlock("Copied Msg (Report)", "ECHO", "Uwe Berger, 2:240/10.0", "All, 2:240/5.0",
                                              "Announce: new echo", "report.txt"));
    EXPECT_EQ(attributesOf(messagesOf(*node, ECHO)[0]), 0u);
}

// Each failure puts a bell and an error on the console and a "!!" line in the log, while the exit
// code stays 0. The error appears once although two messages match, and nothing is copied or
// marked.
TEST(WriterRuns, CopyFailuresEndTheRun) {
    auto node = newNode();
    struct Case {
        std::int32_t kind;
        std::string destination;
        std::string console;
        std::string log;
    } cases[] = {
        {3, "LOCAL", "\aError while copying\n", "@ !!Error while copying\n"},
        {DESTINATION_FILE, "missing/dir/report.txt", "\aError while copying\n", "@ !!Error while copying\n"},
        {DESTINATION_AREA, "GONE", "\aCan't open area GONE\n\aError while copying\n",
         "@ !!Error: Can't open area GONE\n@ !!Error while copying\n"},
    };
    fill(*node, ECHO,
         {message("Uwe Berger", UWE_ADDRESS, "All", OWN_ADDRESS, "One", "1\r"),
          message("Uwe Berger", UWE_ADDRESS, "All", OWN_ADDRESS, "Two", "2\r")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        ConfigFileBuilder config = node->config("Hans Meier");
        CopyJob job = defaultJob<CopyJob>("Fails", "ECHO", 5);
        job.destinationKind = c.kind;
        job.destination = c.destination;
        config.record(TAG_COPY_JOB, job);
        node->writeConfig(config);
        // Removing the log lets jobLog see this run alone, since one node serves every case.
        std::remove(node->file("tulm2.log").c_str());
        RunResult run = node->run({"-c"});
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, PREAMBLE + c.console);
        EXPECT_EQ(jobLog(*node), c.log);
        // The first source message is not marked received, and LOCAL stays empty.
        EXPECT_EQ(attributesOf(messagesOf(*node, ECHO)[0]), 0u);
        EXPECT_TRUE(messagesOf(*node, LOCAL).empty());
    }
}

// ---- Forward ----------------------------------------------------------------

const std::string DASHES = ">" + std::string(65, '-') + "\r";

// The bytes of the only message file of a *.MSG area from its text on.
std::string storedMsgBody(const Node& node, const TestArea& area) {
    // Only *.msg files count; any other count comes back as text, so the comparison fails and
    // shows it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(node.file(area.path)))
        if (entry.path().extension() == ".msg") names.push_back(entry.path().string());
    if (names.size() != 1) return "(" + std::to_string(names.size()) + " message files)";
    // The first 190 bytes are the fixed header of a stored *.MSG message; what follows is the
    // control lines and the text, ending in the stored NUL.
    return readFileBytes(names[0]).substr(190);
}

void expectStartupDates(const MessageHeader& header) {
    // The date text has the form "DD Mon YY  HH:MM:SS", with two blanks before the time.
    EXPECT_TRUE(std::regex_match(field(header.dateText),
                                 std::regex("[0-3][0-9] [A-Z][a-z][a-z] [0-9][0-9]  [0-2][0-9]:[0-5][0-9]:[0-5][0-9]")))
        << header.dateText;
    EXPECT_EQ(header.dateWritten.date, header.dateArrived.date);
    EXPECT_EQ(header.dateWritten.time, header.dateArrived.time);
    // The written and arrived stamps are equal, and both agree with the date text.
    EXPECT_EQ(header.dateWritten.date, dosStampOfFidoDate(header.dateText, sizeof header.dateText).date);
}

// A Forward job for messages to "Coordinator" that puts appendText above the original; "\r" in
// appendText separates its lines.
ForwardJob forwardJob(const TestArea& source, const TestArea& destination, const IString& toName,
                      const FidoAddress& toAddress, bool direct) {
    ForwardJob job = defaultJob<ForwardJob>("Fwd", source.tag, 5);
    job.toName = "Coordinator";
    job.destination = destination.tag;
    job.forwardToName = toName;
    job.forwardToAddress = toAddress;
    job.directForward = direct;
    job.textOnTop = 1;
    job.appendText = "Please answer.\rThanks";
    return job;
}

// The expected start of a forwarded text: the note, then the original sender and recipient between
// dash rules, the appended text with a line end added, and the original text without its tear and
// origin lines, followed by an empty line and the program's tear line.
const std::string FORWARD_HEAD =
    ">Note: Message forwarded (from NETMAIL) by CORVANDER/2 0.95\r" + DASHES +
    ">Originally from: Uwe Berger, 2:240/10.0\r>             to: Coordinator, 2:240/5.0\r" + DASHES +
    "Please answer.\rThanks\r>Original text:\r\rWhich hub?\r\r--- CORVANDER/2 0.95\r";

TEST(WriterRuns, ForwardLayoutsByDestinationAndZone) {
    struct Case {
        const char* name;
        TestArea destination;
        FidoAddress to;
        bool direct;
        FidoAddress origin;
        std::string stored;  // control lines and text as the destination stores them
    } cases[] = {
        {"msg, zone of the main address",
         BAD,
         {2, 240, 1, 0},
         false,
         {2, 240, 5, 0},
         "\x01INTL 2:240/1 2:240/5\r\x01REPLYADDR Uwe Berger\r\x01REPLYTO 2:240/10.0\r" + PID + "\r" + FORWARD_HEAD +
             std::string(1, '\0')},
        {"msg, other zone: the library's INTL",
         BAD,
         {1, 230, 44, 0},
         false,
         {1, 230, 8, 0},
         "\x01INTL 1:230/44 1:230/8\r\x01REPLYADDR Uwe Berger\r\x01REPLYTO 2:240/10.0\r" + PID + "\r" + FORWARD_HEAD +
             std::string(1, '\0')},
        {"msg, point destination",
         BAD,
         {2, 240, 1, 7},
         false,
         {2, 240, 5, 0},
         "\x01INTL 2:240/1 2:240/5\r\x01TOPT 7\r\x01REPLYADDR Uwe Berger\r\x01REPLYTO 2:240/10.0\r" + PID + "\r" +
             FORWARD_HEAD + std::string(1, '\0')},
        {"squish", LOCAL, {1, 230, 44, 0}, false, {1, 230, 8, 0}, ""},
    };
    // A new node for each case, so each destination holds one message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = newNode();
        fill(*node, NETMAIL,
             {message("Uwe Berger", UWE_ADDRESS, "Coordinator", OWN_ADDRESS, "Routing",
                      "Which hub?\r--- GoldED\r * Origin: x (2:240/10)\r")});
        ConfigFileBuilder config = node->config("Hans Meier");
        config.record(TAG_FORWARD_JOB, forwardJob(NETMAIL, c.destination, "Peter Coordinator", c.to, c.direct));
        node->writeConfig(config);

        RunResult run = node->run({"-f"});
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, PREAMBLE + reportBlock("Forwarded Msg (Fwd)", "NETMAIL", "Uwe Berger, 2:240/10.0",
                                                  "Coordinator, 2:240/5.0", "Routing", c.destination.tag));
        EXPECT_EQ(jobLog(*node), logBlock("Forwarded Msg (Fwd)", "NETMAIL", "Uwe Berger, 2:240/10.0",
                                          "Coordinator, 2:240/5.0", "Routing", c.destination.tag));
        // The source gets received and no other mark.
        EXPECT_EQ(attributesOf(messagesOf(*node, NETMAIL)[0]), ATTR_RECEIVED);

        std::vector<NodeMessage> written = messagesOf(*node, c.destination);
        ASSERT_EQ(written.size(), 1u);
        const MessageHeader& header = written[0].header;
        // The forwarded message is sent under the program's own name, not the original sender's.
        EXPECT_EQ(field(header.fromName), "Corvander/2");
        EXPECT_EQ(field(header.toName), "Peter Coordinator");
        EXPECT_EQ(field(header.subject), "Routing");
        // The origin is the own address for the destination's zone: 2:240/5 for zone 2 and 1:230/8
        // for zone 1.
        EXPECT_EQ(std::tie(header.origin.zone, header.origin.net, header.origin.node, header.origin.point),
                  std::tie(c.origin.zone, c.origin.net, c.origin.node, c.origin.point));
        EXPECT_EQ(std::tie(header.destination.zone, header.destination.net, header.destination.node,
                           header.destination.point),
                  std::tie(c.to.zone, c.to.net, c.to.node, c.to.point));
        // Local, kill/sent and private, apart from the bit that every Squish write sets.
        EXPECT_EQ(header.attributes & ~0x20000u, ATTR_LOCAL | ATTR_KILL_SENT | ATTR_PRIVATE);
        expectStartupDates(header);
        // A *.MSG destination stores INTL with the destination before the origin, TOPT for a point
        // destination, and REPLYADDR and REPLYTO with the original sender. A Squish destination
        // keeps only the PID line as control and ends its text with an origin line built from the
        // origin address.
        if (c.destination.format == AREA_FORMAT_MSG) {
            EXPECT_EQ(storedMsgBody(*node, c.destination), c.stored);
        } else {
            EXPECT_EQ(written[0].control, PID);
            EXPECT_EQ(written[0].text, FORWARD_HEAD + " * Origin: (1:230/8.0)\r");
        }
    }
}

TEST(WriterRuns, ForwardWithoutOwnAddressAndWithALongName) {
    auto node = newNode();
    std::string cfg = SQUISH_CFG;
    node->writeSquishCfg(cfg.substr(cfg.find("NetArea")));  // default zone 0: the source reads as zone 0
    fill(*node, NETMAIL, {message("Uwe Berger", UWE_ADDRESS, "Coordinator", OWN_ADDRESS, "Routing", "Which hub?\r")});
    ConfigFileBuilder config = node->config("Hans Meier");
    // A name of 40 characters, longer than the header keeps.
    config.record(TAG_FORWARD_JOB, forwardJob(NETMAIL, BAD, std::string(40, 'N'), {2, 240, 1, 0}, false));
    node->writeConfig(config);

    RunResult run = node->run({"-f"});
    ASSERT_EQ(run.exitCode, 0);
    std::vector<NodeMessage> written = messagesOf(*node, BAD);
    ASSERT_EQ(written.size(), 1u);
    // The name is cut to 35 characters.
    EXPECT_EQ(field(written[0].header.toName), std::string(35, 'N'));
    // Without an own address the origin is 0:0/0, and INTL and REPLYTO show zone 0.
    EXPECT_EQ(written[0].header.origin.zone, 0);
    EXPECT_EQ(written[0].header.origin.net, 0);
    EXPECT_EQ(written[0].header.origin.node, 0);
    std::string stored = storedMsgBody(*node, BAD);
    // Only the control lines before the note are compared.
    EXPECT_EQ(stored.substr(0, stored.find(">Note")),
              "\x01INTL 2:240/1 0:0/0\r\x01REPLYADDR Uwe Berger\r\x01REPLYTO 0:240/10.0\r" + PID + "\r");
}

TEST(WriterRuns, DirectForwardThroughTheIndexKeepsSenderAndDates) {
    auto node = newNode();
    NodeMessage source = message("Anna Schmidt", ANNA_ADDRESS, "Coordinator", OWN_ADDRESS, "Flames",
                                 "Stop it\r\x01PATH: 240/12\r", ATTR_PRIVATE);
    // The first echo message, to All, does not match; only the second is forwarded.
    fill(*node, ECHO, {message("Uwe Berger", UWE_ADDRESS, "All", OWN_ADDRESS, "Other", "x\r"), source});
    ConfigFileBuilder config = node->config("Hans Meier");
    // A direct forward to a point in zone 1, without appended text, with crash and hold, and
    // without kill/sent and private.
    ForwardJob job = forwardJob(ECHO, BAD, "Chat Moderator", {1, 230, 44, 2}, true);
    job.textOnTop = 0;
    job.appendText = "";
    job.crash = 1;
    job.hold = 1;
    job.killSent = 0;
    job.isPrivate = 0;
    config.record(TAG_FORWARD_JOB, job);
    node->writeConfig(config);

    RunResult run = node->run({"-f"});
    ASSERT_EQ(run.exitCode, 0);
    // A direct forward adds the target line before Dest, in both the report and the log.
    std::vector<std::string> fwd = {"Fwd. to: Chat Moderator, 1:230/44.2"};
    EXPECT_EQ(run.out, PREAMBLE + reportBlock("Forwarded Msg (Fwd)", "ECHO", "Anna Schmidt, 2:240/12.3",
                                              "Coordinator, 2:240/5.0", "Flames", "BAD", fwd));
    EXPECT_EQ(jobLog(*node), logBlock("Forwarded Msg (Fwd)", "ECHO", "Anna Schmidt, 2:240/12.3",
                                      "Coordinator, 2:240/5.0", "Flames", "BAD", fwd));
    // INTL pairs the target with the original sender's node, and TOPT and FMPT carry both points.
    // Neither REPLYADDR nor REPLYTO nor any appended text appears.
    EXPECT_EQ(storedMsgBody(*node, BAD),
              "\x01INTL 1:230/44 2:240/12\r\x01TOPT 2\r\x01"
              "FMPT 3\r" +
                  PID + "\r" + ">Note: Message forwarded (from ECHO) by CORVANDER/2 0.95\r" + DASHES +
                  ">Originally from: Anna Schmidt, 2:240/12.3\r>             to: Coordinator, 2:240/5.0\r" + DASHES +
                  ">Original text:\r\rStop it\r\r\r\r--- CORVANDER/2 0.95\r" + std::string(1, '\0'));
    const MessageHeader header = messagesOf(*node, BAD).at(0).header;
    // A direct forward keeps the sender and the source's dates and date text, and its only
    // attributes are in-transit, crash and hold.
    EXPECT_EQ(field(header.fromName), "Anna Schmidt");
    EXPECT_EQ(header.attributes, ATTR_IN_TRANSIT | ATTR_CRASH | ATTR_HOLD);
    EXPECT_EQ(header.dateWritten.date, source.header.dateWritten.date);
    EXPECT_EQ(header.dateWritten.time, source.header.dateWritten.time);
    EXPECT_EQ(field(header.dateText), field(source.header.dateText));
    // The source keeps private and gains received.
    EXPECT_EQ(attributesOf(messagesOf(*node, ECHO)[1]), ATTR_PRIVATE | ATTR_RECEIVED);
}

TEST(WriterRuns, FailedForwardIsNeitherMarkedNorReportedAndTheRunGoesOn) {
    auto node = newNode();
    fill(*node, NETMAIL,
         {message("Uwe Berger", UWE_ADDRESS, "Coordinator", OWN_ADDRESS, "One", "1\r"),
          message("Uwe Berger", UWE_ADDRESS, "Coordinator", OWN_ADDRESS, "Two", "2\r")});
    ConfigFileBuilder config = node->config("Hans Meier");
    config.record(TAG_FORWARD_JOB,
                  forwardJob(NETMAIL, {"GONE", "nowhere/gone", AREA_FORMAT_SQUISH}, "Peter", {2, 240, 1, 0}, false));
    node->writeConfig(config);

    // Forwarding into GONE fails for each message in turn: one line per message, with no bell, no
    // "!!" line, no report and no mark, and the exit code is 0.
    RunResult run = node->run({"-f"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, PREAMBLE + "Can't open area GONE\nCan't open area GONE\n");
    EXPECT_EQ(jobLog(*node), "@ Can't open areaGONE\n@ Can't open areaGONE\n");
    for (const NodeMessage& m : messagesOf(*node, NETMAIL)) EXPECT_EQ(attributesOf(m), 0u);
}

// ---- Reject -----------------------------------------------------------------

TEST(WriterRuns, RejectWritesNoticeAndDeletesMessage) {
    // The expected start of a reject notice's text: the note, then the original recipient and
    // subject between dash rules, the appended text, and the original without its tear line,
    // followed by an empty line and the program's tear line.
    const std::string head = ">Note: Message rejected by CORVANDER/2 0.95\r" + DASHES +
                             ">   Originally to: Hans Meier, 2:240/5.0\r>Original Subject: Modems for sale\r" + DASHES +
                             "No adverts.\r>Original text:\r\rCheap!\r\r--- CORVANDER/2 0.95\r";
    // A *.MSG and a Squish destination.
    for (const TestArea& destination : {BAD, LOCAL}) {
        SCOPED_TRACE(destination.tag);
        auto node = newNode();
        fill(*node, NETMAIL,
             {message("Quick Cash", {1, 230, 99, 0}, "Hans Meier", OWN_ADDRESS, "Modems for sale",
                      "Cheap!\r--- Spam 1.0\r"),
              message("Uwe Berger", UWE_ADDRESS, "Hans Meier", OWN_ADDRESS, "Hello", "Hi\r")});
        ConfigFileBuilder config = node->config("Hans Meier");
        RejectJob job = defaultJob<RejectJob>("Adverts", "NETMAIL", 5);
        // Matches "Modems for sale" regardless of case, and does not match "Hello".
        job.subject = "FOR SALE";
        job.destination = destination.tag;
        job.textOnTop = 1;
        job.appendText = "No adverts.";
        config.record(TAG_REJECT_JOB, job);
        node->writeConfig(config);

        RunResult run = node->run({"-r"});
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, PREAMBLE + reportBlock("Rejected Msg (Adverts)", "NETMAIL", "Quick Cash, 1:230/99.0",
                                                  "Hans Meier, 2:240/5.0", "Modems for sale", destination.tag));
        EXPECT_EQ(jobLog(*node), logBlock("Rejected Msg (Adverts)", "NETMAIL", "Quick Cash, 1:230/99.0",
                                          "Hans Meier, 2:240/5.0", "Modems for sale", destination.tag));
        // The rejected message is deleted, and the other one stays.
        std::vector<NodeMessage> left = messagesOf(*node, NETMAIL);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(field(left[0].header.subject), "Hello");

        std::vector<NodeMessage> notices = messagesOf(*node, destination);
        ASSERT_EQ(notices.size(), 1u);
        const MessageHeader& header = notices[0].header;
        EXPECT_EQ(field(header.fromName), "Corvander/2");
        // The notice goes from the program's name back to the sender, with a fixed subject.
        EXPECT_EQ(field(header.toName), "Quick Cash");
        EXPECT_EQ(field(header.subject), "Message rejected to you");
        // The sender is in zone 1, so the notice comes from 1:230/8 and goes to node 99.
        EXPECT_EQ(header.origin.zone, 1);
        EXPECT_EQ(header.origin.node, 8);
        EXPECT_EQ(header.destination.node, 99);
        EXPECT_EQ(header.attributes & ~0x20000u, ATTR_LOCAL | ATTR_KILL_SENT | ATTR_PRIVATE);
        expectStartupDates(header);
        if (destination.format == AREA_FORMAT_MSG) {
            // In a *.MSG area only INTL and PID are stored as control, with no REPLYADDR or
            // REPLYTO; in Squish the text ends with an origin line for 1:230/8.
            EXPECT_EQ(storedMsgBody(*node, destination),
                      "\x01INTL 1:230/99 1:230/8\r" + PID + "\r" + head + std::string(1, '\0'));
        } else {
            EXPECT_EQ(notices[0].control, PID);
            EXPECT_EQ(notices[0].text, head + " * Origin: (1:230/8.0)\r");
        }
    }
}

TEST(WriterRuns, FailedRejectNoticeEndsTheRunAndKeepsTheMessage) {
    auto node = newNode();
    fill(*node, NETMAIL,
         {message("Quick Cash", UWE_ADDRESS, "Hans Meier", OWN_ADDRESS, "For sale 1", "a\r"),
          message("Quick Cash", UWE_ADDRESS, "Hans Meier", OWN_ADDRESS, "For sale 2", "b\r")});
    ConfigFileBuilder config = node->config("Hans Meier");
    RejectJob job = defaultJob<RejectJob>("Adverts", "NETMAIL", 5);
    job.destination = "GONE";
    config.record(TAG_REJECT_JOB, job);
    node->writeConfig(config);

    // Unlike a failed forward, a reject whose notice cannot be written ends the run after the
    // first message: one error line, and both messages stay.
    RunResult run = node->run({"-r"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, PREAMBLE + "Can't open area GONE\n");
    EXPECT_EQ(jobLog(*node), "@ Can't open areaGONE\n");
    EXPECT_EQ(messagesOf(*node, NETMAIL).size(), 2u);
}

TEST(WriterRuns, FailedDeleteAfterMoveOrRejectEndsTheRun) {
    struct Case {
        const char* switchText;
        std::string console;
        std::string log;
    } cases[] = {
        {"-m", "\aError while moving\n", "@ !!Error while moving\n"},
        {"-r", "\aError while rejecting\n", "@ !!Error while rejecting\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switchText);
        auto node = newNode();
        fill(*node, ECHO,
             {message("Quick Cash", UWE_ADDRESS, "Hans Meier", OWN_ADDRESS, "For sale 1", "a\r"),
              message("Quick Cash", UWE_ADDRESS, "Hans Meier", OWN_ADDRESS, "For sale 2", "b\r")});
        ConfigFileBuilder config = node->config("Hans Meier");
        // Move and Reject jobs share the source, and the switch of each case picks one of them.
        MoveJob move = defaultJob<MoveJob>("Move", "ECHO", 5);
        move.destination = "LOCAL";
        config.record(TAG_MOVE_JOB, move);
        RejectJob reject = defaultJob<RejectJob>("Reject", "ECHO", 5);
        reject.destination = "LOCAL";
        config.record(TAG_REJECT_JOB, reject);
        node->writeConfig(config);
        RunResult run;
        {
            // Deletes from the source fail while the test holds its base lock.
            SquishLockHolder lock(node->file(ECHO.path));
            // The lock must be held before the run starts, or the deletes would go through.
            ASSERT_TRUE(lock.locked());
            run = node->run({c.switchText});
        }
        // The failure ends the run, yet the exit code stays 0; a bell leads the console error and
        // "!!" leads the log line.
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, PREAMBLE + c.console);
        EXPECT_EQ(jobLog(*node), c.log);
        // Both copies were committed before the deletes were tried: the
        // batch is in both areas, and none of it is reported.
        EXPECT_EQ(messagesOf(*node, ECHO).size(), 2u);
        EXPECT_EQ(messagesOf(*node, LOCAL).size(), 2u);
    }
}

// ---- Index shortcut ---------------------------------------------------------

TEST(WriterRuns, IndexShortcutFindsRecipientsWhateverTheLastread) {
    auto node = newNode();
    // Messages to Bob, Alice, BOB and Bobby, stored in both ECHO and NETMAIL.
    std::vector<NodeMessage> all = {message("Uwe Berger", UWE_ADDRESS, "Bob", OWN_ADDRESS, "First", "1\r"),
                                    message("Uwe Berger", UWE_ADDRESS, "Alice", OWN_ADDRESS, "Second", "2\r"),
                                    message("Anna Schmidt", ANNA_ADDRESS, "BOB", OWN_ADDRESS, "Third", "3\r"),
                                    message("Uwe Berger", UWE_ADDRESS, "Bobby", OWN_ADDRESS, "Fourth", "4\r")};
    fill(*node, ECHO, all);
    fill(*node, NETMAIL, all);
    // The ECHO lastread file gets a value of its own, and the ECHO job must find its recipients
    // anyway.
    writeFileBytes(node->file("echo.sql"), std::string("\xF0\xFF\xFF\xFF", 4));
    std::uint32_t highest = openMessageArea(node->file("net"), AREA_EXISTING, AREA_FORMAT_MSG)->highestMessage();
    // net/lastread holds the area's highest number as two bytes, low byte first; here the number
    // fits in the low byte.
    writeFileBytes(node->file("net/lastread"), std::string{static_cast<char>(highest), 0});
    ConfigFileBuilder config = node->config("Hans Meier");
    for (const char* source : {"ECHO", "NETMAIL"}) {
        CopyJob job = defaultJob<CopyJob>("Bob", source, 5);
        job.toName = "Bob";
        job.destination = "LOCAL";
        config.record(TAG_COPY_JOB, job);
    }
    CopyJob nobody = defaultJob<CopyJob>("Nobody", "ECHO", 5);
    nobody.toName = "Nobody";
    nobody.destination = "LOCAL";
    config.record(TAG_COPY_JOB, nobody);
    node->writeConfig(config);

    RunResult run = node->run({"-c"});
    ASSERT_EQ(run.exitCode, 0);
    // Only ECHO reports: Bob and BOB match regardless of case and Bobby does not, while the
    // NETMAIL job and the Nobody job report nothing.
    EXPECT_EQ(
        run.out,
        PREAMBLE +
            reportBlock("Copied Msg (Bob)", "ECHO", "Uwe Berger, 2:240/10.0", "Bob, 2:240/5.0", "First", "LOCAL") +
            reportBlock("Copied Msg (Bob)", "ECHO", "Anna Schmidt, 2:240/12.3", "BOB, 2:240/5.0", "Third", "LOCAL"));
    std::vector<NodeMessage> copies = messagesOf(*node, LOCAL);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(field(copies[1].header.subject), "Third");
    // The matched source message gets received.
    EXPECT_EQ(attributesOf(messagesOf(*node, ECHO)[2]), ATTR_RECEIVED);

    // Without the Squish index echo.sqi, both ECHO jobs fail to open their source, one line each,
    // and the NETMAIL job adds no line; the log is removed so that jobLog sees this run alone.
    std::remove(node->file("echo.sqi").c_str());
    std::remove(node->file("tulm2.log").c_str());
    run = node->run({"-c"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, PREAMBLE + "Can't open ECHO!\nCan't open ECHO!\n");
    EXPECT_EQ(jobLog(*node), "@ Can't open ECHO!\n@ Can't open ECHO!\n");
}

// ---- Test mode --------------------------------------------------------------

TEST(WriterRuns, TestModeReportsEverythingAndChangesNothing) {
    auto node = newNode();
    std::vector<NodeMessage> all = {message("Uwe Berger", UWE_ADDRESS, "Coordinator", OWN_ADDRESS, "For sale", "1\r"),
                                    message("Anna Schmidt", ANNA_ADDRESS, "Hans Meier", OWN_ADDRESS, "Hello", "2\r")};
    fill(*node, ECHO, all);
    fill(*node, NETMAIL, all);
    ConfigFileBuilder config = node->config("Hans Meier");
    // Every job except the kill job has priority 9, so all the writers run before the kill job at
    // priority 1.
    MoveJob move = defaultJob<MoveJob>("Move", "NETMAIL", 9);
    move.destination = "LOCAL";
    config.record(TAG_MOVE_JOB, move);
    CopyJob copy = defaultJob<CopyJob>("Copy", "ECHO", 9);
    copy.destination = "LOCAL";
    config.record(TAG_COPY_JOB, copy);
    CopyJob report = defaultJob<CopyJob>("Report", "ECHO", 9);
    report.destinationKind = DESTINATION_FILE;
    report.destination = "report.txt";
    config.record(TAG_COPY_JOB, report);
    ForwardJob forward = forwardJob(ECHO, BAD, "Peter", {2, 240, 1, 0}, false);
    config.record(TAG_FORWARD_JOB, forward);
    RejectJob reject = defaultJob<RejectJob>("Reject", "ECHO", 9);
    reject.destination = "BAD";
    config.record(TAG_REJECT_JOB, reject);
    KillJob kill = defaultJob<KillJob>("Kill", "ECHO", 1);
    config.record(TAG_KILL_JOB, kill);
    node->writeConfig(config);
    // A snapshot of every file before the run.
    std::map<std::string, std::string> before = nodeFiles(*node);

    RunResult run = node->run({"-m", "-c", "-f", "-r", "-k", "-t"});
    ASSERT_EQ(run.exitCode, 0);
    std::map<std::string, std::string> after = nodeFiles(*node);
    // The log and the lock file are the only files the run may create; every other file must keep
    // its bytes.
    after.erase("tulm2.log");
    after.erase("SEM32_TULMEX.lock");
    // The sizes are compared first, so that a file created by the run cannot hide behind the
    // lookups below.
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after[name] == bytes) << name;
    std::string console = run.out;
    for (const char* heading : {"Moved Msg (", "Copied Msg (Copy)", "Copied Msg (Report)", "Forwarded Msg (",
                                "Rejected Msg (", "Killed Msg ("}) {
        std::size_t count = 0;
        for (std::size_t at = console.find(heading); at != std::string::npos; at = console.find(heading, at + 1))
            ++count;
        // Test mode deletes nothing, so each job reports both messages of its source, Reject and
        // Kill included, even after Move. Forward reports one, since only one message is addressed
        // to Coordinator.
        EXPECT_EQ(count, std::string(heading) == "Forwarded Msg (" ? 1u : 2u) << heading;
    }
}

}  // namespace

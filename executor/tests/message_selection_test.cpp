/*
 * Tests how jobs and their exceptions pick messages, and how addresses are matched and printed.
 * Each case is written as plain text: `headerOf` turns a `Message` into a `MessageHeader`, and
 * `setCriteria` turns a `Criteria` into the fields of a job or of a `JobException`.
 * `JobWithExceptions` gives each case a fresh job. The `SelectionTest` fixture creates the
 * executor lists and the sysop's name before each test. `addOwnAddress` needs those lists, and the
 * sysop exceptions compare against both the name and the own addresses.
 */
#include "executor_globals.h"
#include "message_selection.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Message {
    const char* fromName;
    const char* origin;
    const char* toName;
    const char* destination;
    const char* subject;
    std::uint32_t attributes;
};

// Copies at most one byte less than each field, so a longer text is cut there; the field's last
// byte is not written here.
MessageHeader headerOf(const Message& message) {
    MessageHeader header;
    std::strncpy(header.fromName, message.fromName, sizeof header.fromName - 1);
    std::strncpy(header.toName, message.toName, sizeof header.toName - 1);
    std::strncpy(header.subject, message.subject, sizeof header.subject - 1);
    header.origin = parseAddress(message.origin);
    header.destination = parseAddress(message.destination);
    header.attributes = message.attributes;
    return header;
}

// Its from name differs from the fixture's `SysopName` only in case, and its subject mixes cases,
// so the cases below can show case-insensitive matching.
const Message JOE_TO_ANN{"JOE SYSOP", "2:240/5.0", "Ann", "2:240/7.1", "File REQuest", 0};

// Each text is either "*" for any value or a value to compare; the addresses go through
// `parseAddress`.
struct Criteria {
    const char* fromName;
    const char* fromAddress;
    const char* toName;
    const char* toAddress;
    const char* subject;
};

// Serves both jobs and `JobException`, which share these field names. Calling it again restores
// criteria that `matchesJob` has lowered in place.
template <class Job>
void setCriteria(Job& job, const Criteria& criteria) {
    job.fromName = criteria.fromName;
    job.fromAddress = parseAddress(criteria.fromAddress);
    job.toName = criteria.toName;
    job.toAddress = parseAddress(criteria.toAddress);
    job.subject = criteria.subject;
}

// Owns a job of type Job with its exception list.
template <class Job>
struct JobWithExceptions {
    // Each loop iteration builds its own, so exceptions and lowered criteria never carry over
    // between cases.
    JobWithExceptions() : job(newRecord<Job>(false)) {}
    ~JobWithExceptions() { freeRecord(job); }
    // Appends to the list that `exceptionFirst`/`exceptionEnd` bound and returns the new entry so
    // its criteria can be set.
    JobException& addException() { return *appendException(*job, false); }
    Job* job;
};

class SelectionTest : public ::testing::Test {
protected:
    // Lists must exist before `addOwnAddress` appends to them.
    void SetUp() override {
        createExecutorLists();
        SysopName = "Joe Sysop";
    }
    void addOwnAddress(const char* text) { appendOwnAddress()->address = parseAddress(text); }
};

struct JobCase {
    Criteria criteria;
    Message message;
    int expected;
};

}  // namespace

TEST_F(SelectionTest, JobCriteria) {
    const JobCase cases[] = {
        {{"Joe Sysop", "*", "*", "*", "*"}, JOE_TO_ANN, 1},
        {{"Joe Sysop", "*", "*", "*", "*"}, {"Joe Sysop2", "2:240/5", "Ann", "1:1/1", "x", 0}, 0},
        {{"Joe Sysop", "*", "*", "*", "*"}, {"joe", "2:240/5", "Ann", "1:1/1", "x", 0}, 0},
        {{"*", "*", "ann", "*", "req"}, JOE_TO_ANN, 1},
        {{"*", "*", "*", "*", "*"}, {"a", "1:1/1", "b", "1:1/1", "", 0}, 1},
        {{"*", "*", "*", "*", ""}, JOE_TO_ANN, 0},
        {{"*", "*", "*", "*", "file request"}, JOE_TO_ANN, 1},
        {{"*", "*", "*", "*", "request file"}, JOE_TO_ANN, 0},
        {{"*", "*", "*", "2:240/7.1", "*"}, JOE_TO_ANN, 1},
        {{"*", "*", "*", "2:240/7.0", "*"}, JOE_TO_ANN, 0},
        {{"*", "*", "*", "2:240/5.0", "*"}, {"a", "1:1/1", "b", "2:240/5.1", "s", 0}, 0},
        {{"*", "2:240/*", "*", "*", "*"}, JOE_TO_ANN, 1},
        {{"*", "2:241/*", "*", "*", "*"}, JOE_TO_ANN, 0},
        {{"*", "2:*", "*", "2:240/7.*", "*"}, JOE_TO_ANN, 1},
        {{"a*", "*", "*", "*", "*"}, {"abc", "1:1/1", "b", "1:1/1", "s", 0}, 0},
        {{"*", "*", "*", "*", "*"}, {"a", "1:1/1", "b", "1:1/1", "s", ATTR_RECEIVED}, 1},
    };
    for (const JobCase& c : cases) {
        JobWithExceptions<KillJob> kill;
        setCriteria(*kill.job, c.criteria);
        EXPECT_EQ(matchesJob(*kill.job, headerOf(c.message)), c.expected)
            << c.criteria.fromName << " / " << c.criteria.toName << " / " << c.criteria.subject << " vs "
            << c.message.fromName << " / " << c.message.subject;
    }
}

// Both fields are filled to their end with no NUL, and a full field still counts whole. The 36 'a'
// letters match the 'A' fill regardless of case, while 37 do not.
TEST_F(SelectionTest, NamesAreWholeTextsButFullFieldsCount) {
    Message longNames{"", "1:1/1", "", "1:1/1", "", 0};
    MessageHeader header = headerOf(longNames);
    std::memset(header.fromName, 'A', sizeof header.fromName);
    std::memset(header.subject, 'x', sizeof header.subject);
    JobWithExceptions<KillJob> kill;
    setCriteria(*kill.job, {std::string(36, 'a').c_str(), "*", "*", "*", std::string(72, 'x').c_str()});
    EXPECT_EQ(matchesJob(*kill.job, header), 1);
    setCriteria(*kill.job, {std::string(37, 'a').c_str(), "*", "*", "*", "*"});
    EXPECT_EQ(matchesJob(*kill.job, header), 0);
}

// With `unreceivedOnly` set, copy and forward skip a message carrying `ATTR_RECEIVED`. Clearing
// either the flag or the attribute lets them match. Move, reject and kill match it as they are set
// here.
TEST_F(SelectionTest, OnlyCopyAndForwardRefuseReceivedMessages) {
    const Message received{"a", "1:1/1", "b", "1:1/1", "s", ATTR_RECEIVED};
    const Criteria any{"*", "*", "*", "*", "*"};
    JobWithExceptions<CopyJob> copy;
    JobWithExceptions<ForwardJob> forward;
    JobWithExceptions<MoveJob> move;
    JobWithExceptions<RejectJob> reject;
    JobWithExceptions<KillJob> kill;
    setCriteria(*copy.job, any);
    setCriteria(*forward.job, any);
    setCriteria(*move.job, any);
    setCriteria(*reject.job, any);
    setCriteria(*kill.job, any);
    copy.job->unreceivedOnly = 1;
    forward.job->unreceivedOnly = 1;
    MessageHeader header = headerOf(received);
    EXPECT_EQ(matchesJob(*copy.job, header), 0);
    EXPECT_EQ(matchesJob(*forward.job, header), 0);
    EXPECT_EQ(matchesJob(*move.job, header), 1);
    EXPECT_EQ(matchesJob(*reject.job, header), 1);
    EXPECT_EQ(matchesJob(*kill.job, header), 1);
    copy.job->unreceivedOnly = 0;
    EXPECT_EQ(matchesJob(*copy.job, header), 1);
    header.attributes = 0;
    forward.job->unreceivedOnly = 1;
    EXPECT_EQ(matchesJob(*forward.job, header), 1);
}

// `matchesJob` lowers the criteria it compares, in place, and stops at the first field that fails.
// Here "joe" misses "JOE SYSOP", so the to name is never reached and keeps its case.
TEST_F(SelectionTest, ComparedFieldsStayLowerCase) {
    JobWithExceptions<KillJob> kill;
    setCriteria(*kill.job, {"Joe", "*", "Ann", "*", "ReQ"});
    matchesJob(*kill.job, headerOf(JOE_TO_ANN));
    EXPECT_EQ(kill.job->fromName, "joe");
    EXPECT_EQ(kill.job->toName, "Ann") << "not compared: the from name failed first";
    setCriteria(*kill.job, {"Joe Sysop", "*", "Ann", "*", "ReQ"});
    EXPECT_EQ(matchesJob(*kill.job, headerOf(JOE_TO_ANN)), 1);
    EXPECT_EQ(kill.job->toName, "ann");
    EXPECT_EQ(kill.job->subject, "req");
}

namespace {

// `fromSysop` and `toSysop` ask for the sysop tests; `expectedHit` is 1 when the exception should
// exclude the message.
struct ExceptionCase {
    Criteria criteria;
    std::int32_t fromSysop;
    std::int32_t toSysop;
    Message message;
    int expectedHit;
};

}  // namespace

// Unlike job subjects, exception subjects match whole: "req" misses "File request", while "FILE
// REQUEST" hits it. Either sysop flag replaces the ordinary fields, so criteria of "nobody" or "x"
// still hit. A to name of SYSOP at 2:240/6.0, which is not an own address, misses.
TEST_F(SelectionTest, Exceptions) {
    addOwnAddress("2:240/5");
    addOwnAddress("1:100/200.3");
    const Criteria any{"*", "*", "*", "*", "*"};
    const ExceptionCase cases[] = {
        {any, 0, 0, JOE_TO_ANN, 1},
        {{"*", "*", "*", "*", "req"}, 0, 0, {"a", "1:1/1", "b", "1:1/1", "File request", 0}, 0},
        {{"*", "*", "*", "*", "FILE REQUEST"}, 0, 0, {"a", "1:1/1", "b", "1:1/1", "File request", 0}, 1},
        {{"ann", "*", "*", "*", "*"}, 0, 0, JOE_TO_ANN, 0},
        {{"*", "*", "ANN", "2:240/7.*", "*"}, 0, 0, JOE_TO_ANN, 1},
        {{"*", "3:*", "*", "*", "*"}, 0, 0, JOE_TO_ANN, 0},
        // To Sysop: SYSOP, Coordinator or the sysop's name, at an own address.
        {{"nobody", "*", "*", "*", "*"}, 0, 1, {"a", "1:1/1", "SYSOP", "2:240/5.0", "s", 0}, 1},
        {any, 0, 1, {"a", "1:1/1", "Coordinator", "1:100/200.3", "s", 0}, 1},
        {any, 0, 1, {"a", "1:1/1", "jOE sYSOP", "2:240/5.0", "s", 0}, 1},
        {any, 0, 1, {"a", "1:1/1", "SYSOP", "2:240/6.0", "s", 0}, 0},
        {any, 0, 1, {"a", "1:1/1", "Ann", "2:240/5.0", "s", 0}, 0},
        // From Sysop: the sysop's name from an own address.
        {any, 1, 0, {"Joe Sysop", "2:240/5.0", "b", "9:9/9", "s", 0}, 1},
        {any, 1, 0, {"Joe Sysop", "2:240/9.0", "b", "9:9/9", "s", 0}, 0},
        {any, 1, 0, {"Sysop", "2:240/5.0", "b", "9:9/9", "s", 0}, 0},
        // With both flags either test can hit; the ordinary fields play no part.
        {{"x", "*", "x", "*", "x"}, 1, 1, {"a", "1:1/1", "Sysop", "1:100/200.3", "s", 0}, 1},
        {{"x", "*", "x", "*", "x"}, 1, 1, {"Joe Sysop", "2:240/5.0", "b", "9:9/9", "s", 0}, 1},
        {any, 1, 1, {"a", "1:1/1", "b", "1:1/1", "s", 0}, 0},
    };
    for (const ExceptionCase& c : cases) {
        JobWithExceptions<KillJob> kill;
        setCriteria(*kill.job, any);
        JobException& exception = kill.addException();
        setCriteria(exception, c.criteria);
        exception.fromSysop = c.fromSysop;
        exception.toSysop = c.toSysop;
        MessageHeader header = headerOf(c.message);
        EXPECT_EQ(matchesException(kill.job->exceptionFirst, kill.job->exceptionEnd, header), c.expectedHit)
            << c.criteria.fromName << "/" << c.criteria.toName << "/" << c.criteria.subject << " sysop flags "
            << c.fromSysop << c.toSysop << " vs " << c.message.fromName << " -> " << c.message.toName << " "
            << c.message.destination;
        // The job's criteria accept anything, so it matches exactly when its only exception
        // misses.
        EXPECT_EQ(matchesJob(*kill.job, header), 1 - c.expectedHit);
    }
}

// A fresh job has an empty exception range.
TEST_F(SelectionTest, EmptyExceptionListNeverHits) {
    JobWithExceptions<KillJob> kill;
    EXPECT_EQ(matchesException(kill.job->exceptionFirst, kill.job->exceptionEnd, headerOf(JOE_TO_ANN)), 0);
}

// The first exception misses, so a hit shows the walk goes on to the second.
TEST_F(SelectionTest, LaterExceptionsAreTriedToo) {
    JobWithExceptions<KillJob> kill;
    setCriteria(kill.addException(), {"nobody", "*", "*", "*", "*"});
    setCriteria(kill.addException(), {"*", "*", "ann", "*", "*"});
    EXPECT_EQ(matchesException(kill.job->exceptionFirst, kill.job->exceptionEnd, headerOf(JOE_TO_ANN)), 1);
}

// A part of -1 matches any value, including negative ones. Other negative parts are compared as
// values, so -2 matches only -2.
TEST(MatchAddress, PartsCompareSigned) {
    FidoAddress pattern{2, -1, 5, -1};
    EXPECT_EQ(matchAddress(pattern, {2, 999, 5, 7}), 1);
    EXPECT_EQ(matchAddress(pattern, {2, 999, 6, 7}), 0);
    EXPECT_EQ(matchAddress({-1, -1, -1, -1}, {-5, -6, -7, -8}), 1);
    EXPECT_EQ(matchAddress({2, 240, 5, -2}, {2, 240, 5, -2}), 1);
    EXPECT_EQ(matchAddress({2, 240, 5, 0}, {2, 240, 5, 1}), 0);
}

// A part of -1 prints "*" and drops the parts after it. Other negative parts print as 16-bit
// unsigned values: -2 gives 65534 and -3 gives 65533. The form without point omits ".point",
// including ".*".
TEST(FormatAddress, FullAndNoPointForms) {
    struct Case {
        FidoAddress address;
        const char* full;
        const char* noPoint;
    };
    const Case cases[] = {
        {{2, 240, 5, 0}, "2:240/5.0", "2:240/5"},
        {{2, 240, 5, -1}, "2:240/5.*", "2:240/5"},
        {{2, 240, -1, 3}, "2:240/*", "2:240/*"},
        {{2, -1, 5, 3}, "2:*", "2:*"},
        {{-1, 240, 5, 3}, "*", "*"},
        {{2, 240, 5, -2}, "2:240/5.65534", "2:240/5"},
        {{-3, -4, -5, 0}, "65533:65532/65531.0", "65533:65532/65531"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatAddress(c.address), c.full);
        EXPECT_EQ(formatAddress(c.address, true), c.noPoint);
    }
}

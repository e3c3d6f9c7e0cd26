/*
 * Checks the record types themselves: constructed records with empty texts and zero numbers,
 * setDefaults per type, assign that copies data but not links, copyJob that deep-copies a job with
 * its exception list, and the identity each record keeps. Records come from the global lists set
 * up by createConfiguration, so list links and end entries are real.
 */
#include "config_lists.h"
#include "config_records.h"
#include "node_address.h"

#include <gtest/gtest.h>

namespace {

class ConfigRecords : public testing::Test {
protected:
    // A fresh Configurator configuration, whose list end entries carry the defaults.
    void SetUp() override { createConfiguration(ConfigProgram::Configurator); }
};

// The defaults shared by every job: empty comment and source, "*" for the names and the subject, a
// from address with each part -1 so its text is "*", a to point of -1 and priority 1.
void expectCommonDefaults(const IString& comment, const IString& source, const IString& fromName, const IString& toName,
                          const FidoAddress& from, const FidoAddress& to, const IString& subject,
                          std::int32_t priority) {
    EXPECT_EQ(comment, "");
    EXPECT_EQ(source, "");
    EXPECT_EQ(fromName, "*");
    EXPECT_EQ(toName, "*");
    EXPECT_EQ(addressText(from), "*");
    EXPECT_EQ(to.point, -1);
    EXPECT_EQ(subject, "*");
    EXPECT_EQ(priority, 1);
}

template <class Job>
void expectJobDefaults(const Job& job) {
    expectCommonDefaults(job.comment, job.source, job.fromName, job.toName, job.fromAddress, job.toAddress, job.subject,
                         job.priority);
}

// Plain construction sets no defaults: texts are empty, numbers and addresses zero.
TEST_F(ConfigRecords, NewRecordsHaveEmptyTextsAndZeroFields) {
    ForwardJob job;
    EXPECT_EQ(job.fromName, "");
    EXPECT_EQ(job.priority, 0);
    EXPECT_EQ(job.directForward, 0);
    EXPECT_EQ(job.textOnTop, 0);
    EXPECT_EQ(job.forwardToAddress.zone, 0);
    AreaGroup group;
    EXPECT_EQ(group.kind, 0);
}

TEST_F(ConfigRecords, SetDefaultsOfEveryType) {
    KillJob kill;
    kill.setDefaults();
    expectJobDefaults(kill);

    MoveJob move;
    move.destination = "X";
    move.setDefaults();
    expectJobDefaults(move);
    // A destination set before setDefaults is cleared.
    EXPECT_EQ(move.destination, "");

    CopyJob copy;
    copy.setDefaults();
    expectJobDefaults(copy);
    EXPECT_EQ(copy.unreceivedOnly, 1);
    EXPECT_EQ(copy.setReceived, 1);
    // Copy jobs also default unreceivedOnly and setReceived to 1 and the destination kind to an
    // area.
    EXPECT_EQ(copy.destinationKind, DESTINATION_AREA);

    RejectJob reject;
    reject.textOnTop = 7;
    reject.setDefaults();
    expectJobDefaults(reject);
    // Reject jobs default killSent and isPrivate to 1, crash and hold to 0, and clear the text
    // block.
    EXPECT_EQ(reject.killSent, 1);
    EXPECT_EQ(reject.crash, 0);
    EXPECT_EQ(reject.hold, 0);
    EXPECT_EQ(reject.isPrivate, 1);
    EXPECT_EQ(reject.textOnTop, 7);  // left as it was
    EXPECT_EQ(reject.appendText, "");

    ForwardJob forward;
    forward.directForward = 5;
    forward.setDefaults();
    expectJobDefaults(forward);
    EXPECT_EQ(forward.unreceivedOnly, 1);
    EXPECT_EQ(forward.setReceived, 1);
    EXPECT_EQ(forward.killSent, 1);
    EXPECT_EQ(forward.isPrivate, 1);
    EXPECT_EQ(forward.crash + forward.hold, 0);
    // The forward-to address defaults to all zeros, not to "*".
    EXPECT_EQ(addressText(forward.forwardToAddress), "0:0/0.0");
    EXPECT_EQ(forward.forwardToName, "");
    EXPECT_EQ(forward.directForward, 5);  // left as it was

    JobException exception;
    exception.fromSysop = 1;
    exception.setDefaults();
    EXPECT_EQ(exception.fromName, "*");
    EXPECT_EQ(exception.toName, "*");
    EXPECT_EQ(exception.subject, "*");
    EXPECT_EQ(addressText(exception.fromAddress), "*");
    EXPECT_EQ(exception.toAddress.point, -1);
    // An exception's defaults match the job filters and reset both sysop numbers to 0.
    EXPECT_EQ(exception.fromSysop, 0);
    EXPECT_EQ(exception.toSysop, 0);
}

// assign copies the texts, addresses and sysop numbers but leaves the target's prev and next as
// they were.
TEST_F(ConfigRecords, AssignKeepsLinks) {
    JobException a, b, target;
    target.prev = &a;
    target.next = &b;
    JobException source;
    source.fromName = "Joe";
    source.toName = "Ann";
    source.subject = "hi";
    source.fromAddress = parseAddress("2:240/5.1");
    source.toAddress = parseAddress("1:2/3");
    source.fromSysop = 1;
    source.toSysop = 2;
    source.prev = source.next = &source;
    target.assign(source);
    EXPECT_EQ(target.fromName, "Joe");
    EXPECT_EQ(target.toName, "Ann");
    EXPECT_EQ(target.subject, "hi");
    EXPECT_EQ(addressText(target.fromAddress), "2:240/5.1");
    EXPECT_EQ(addressText(target.toAddress), "1:2/3.0");
    EXPECT_EQ(target.fromSysop, 1);
    EXPECT_EQ(target.toSysop, 2);
    EXPECT_EQ(target.prev, &a);
    EXPECT_EQ(target.next, &b);
}

TEST_F(ConfigRecords, CopyJobCopiesDataAndExceptions) {
    ForwardJob* source = appendEndEntry(ForwardJobList);
    source->comment = "original";
    source->appendText = "text\r\nmore";
    source->directForward = 1;
    source->forwardToAddress = parseAddress("2:2/2.2");
    source->priority = 9;
    appendException(*source)->fromName = "first";
    appendException(*source)->fromName = "second";
    source->exceptionEnd->subject = "end data";

    ForwardJobList.current = source;
    ForwardJob* target = insertBeforeCurrent(ForwardJobList);
    // insertBeforeCurrent has already linked target before source; copyJob fills its data and
    // keeps those links.
    target->copyJob(*ForwardJobList.current);

    EXPECT_EQ(ForwardJobList.first, target);
    EXPECT_EQ(target->next, source);
    EXPECT_EQ(source->prev, target);
    EXPECT_EQ(target->comment, "original");
    EXPECT_EQ(target->appendText, "text\r\nmore");
    EXPECT_EQ(target->directForward, 1);
    EXPECT_EQ(target->priority, 9);
    EXPECT_EQ(addressText(target->forwardToAddress), "2:2/2.2");

    const JobException* e = target->exceptionFirst;
    // The exceptions are new records in the target's own list, linked from first to end, and the
    // end entry's data, here the subject "end data", is copied as well.
    ASSERT_NE(e, source->exceptionFirst);
    EXPECT_EQ(e->fromName, "first");
    EXPECT_EQ(e->prev, e);
    e = e->next;
    EXPECT_EQ(e->fromName, "second");
    EXPECT_EQ(e->prev, target->exceptionFirst);
    e = e->next;
    EXPECT_EQ(e, target->exceptionEnd);
    EXPECT_EQ(e->subject, "end data");
    EXPECT_EQ(e->fromName, "*");
    EXPECT_EQ(e->next, e);
    // The source is untouched.
    EXPECT_EQ(source->exceptionFirst->next->next, source->exceptionEnd);
}

TEST_F(ConfigRecords, CopyJobWithoutExceptionsTakesEndEntryData) {
    MoveJob* source = appendEndEntry(MoveJobList);
    source->destination = "BAD";
    // A record on no list; copyJob leaves its prev null.
    MoveJob* target = newRecord<MoveJob>(false);
    target->copyJob(*source);
    EXPECT_EQ(target->exceptionFirst, target->exceptionEnd);
    EXPECT_EQ(target->exceptionEnd->fromName, "*");  // the source's end-entry defaults
    EXPECT_EQ(target->destination, "BAD");
    EXPECT_EQ(target->prev, nullptr);
    freeRecord(target);
}

TEST_F(ConfigRecords, CopyJobFromShortLivedMemberwiseCopy) {
    CopyJob* source = appendEndEntry(CopyJobList);
    source->destinationKind = DESTINATION_FILE;
    appendException(*source)->toName = "x";
    CopyJobList.current = source;
    // A copy made with the copy constructor; copyJob from it still gives the target exceptions of
    // its own, not the source's.
    CopyJob temporary(*CopyJobList.current);
    CopyJob* target = insertBeforeCurrent(CopyJobList);
    target->copyJob(temporary);
    EXPECT_EQ(target->destinationKind, DESTINATION_FILE);
    EXPECT_EQ(target->exceptionFirst->toName, "x");
    EXPECT_NE(target->exceptionFirst, source->exceptionFirst);
}

TEST_F(ConfigRecords, EveryRecordKeepsAnIdentityOfItsOwn) {
    KillJob* first = appendEndEntry(KillJobList);
    const RecordIdentity firstIdentity = first->identity;
    EXPECT_EQ(first->identity, first->identity);
    EXPECT_NE(first->identity, firstIdentity);  // a copy is a record of its own
    const std::uint64_t kept = first->identity.value();

    // Copies and assignments keep each record's identity.
    KillJob* copy = newRecord<KillJob>(false);
    copy->copyJob(*first);
    EXPECT_NE(copy->identity, first->identity);
    EXPECT_EQ(first->identity.value(), kept);
    JobException source;
    JobException target;
    const std::uint64_t targetIdentity = target.identity.value();
    target.assign(source);
    target = source;
    EXPECT_EQ(target.identity.value(), targetIdentity);
    EXPECT_NE(source.identity, target.identity);

    // A record made after another was freed is another record, also at the same address.
    KillJobList.current = first;
    removeCurrent(KillJobList);
    KillJob* next = appendEndEntry(KillJobList);
    EXPECT_NE(next->identity.value(), kept);
    // The exception end entry made with a job has an identity apart from the job's.
    EXPECT_NE(next->exceptionEnd->identity, next->identity);
    // The copy is on no list, so the test frees it itself.
    freeRecord(copy);
}

}  // namespace

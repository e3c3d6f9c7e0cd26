/*
 * Checks the global record lists: each RecordList keeps first, current and an end entry whose next
 * refers to itself. Job records carry exception lists and groups carry member lists, each also
 * closed by an end entry. createConfiguration sets start values per program and decides whether
 * end entries get the "*" defaults, and appendEndEntry fills the former end entry and adds a fresh
 * one behind it.
 */
#include "config_lists.h"
#include "node_address.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class Record>
std::vector<IString> comments(const RecordList<Record>& list) {
    std::vector<IString> result;
    // Stops at the end entry, so its data is never listed.
    for (Record* r = list.first; r != list.end; r = r->next) result.push_back(r->comment);
    return result;
}

// Every record's prev refers to the one before it, the end entry's too.
template <class Record>
void expectLinked(const RecordList<Record>& list) {
    for (Record* r = list.first; r != list.end; r = r->next) EXPECT_EQ(r->next->prev, r);
    // The list closes on the end entry, whose next refers to itself.
    EXPECT_EQ(list.end->next, list.end);
}

template <class Record>
bool onlyEndEntry(const RecordList<Record>& list) {
    // An empty list: first and current both at the end entry, which links to itself.
    return list.first == list.end && list.current == list.end && list.end->next == list.end;
}

TEST(CreateConfiguration, ConfiguratorStartValues) {
    createConfiguration(ConfigProgram::Configurator);
    EXPECT_EQ(SysopName, "SYSOP");
    EXPECT_EQ(SquishCfgPath, "");
    EXPECT_EQ(LogFile, ".\\tulm2.log");
    EXPECT_EQ(LoadedSquishCfg, "");
    EXPECT_EQ(ConfigModified, 0);
    EXPECT_EQ(OldFormatLoad, 0);
    // Under the Configurator end entries get defaults, so each fresh end entry starts with "*"
    // texts.
    EXPECT_TRUE(endEntriesGetDefaults());
    EXPECT_TRUE(onlyEndEntry(MoveJobList));
    EXPECT_TRUE(onlyEndEntry(KillJobList));
    EXPECT_TRUE(onlyEndEntry(AreaGroupList));
    EXPECT_TRUE(onlyEndEntry(AreaList));
    EXPECT_EQ(CopyJobList.end->destinationKind, DESTINATION_AREA);
    EXPECT_EQ(ForwardJobList.end->fromName, "*");
    // A job's end entry has an exception list made of its own end entry alone, whose prev and next
    // both refer to itself.
    JobException* e = RejectJobList.end->exceptionEnd;
    EXPECT_EQ(RejectJobList.end->exceptionFirst, e);
    EXPECT_EQ(e->prev, e);
    EXPECT_EQ(e->next, e);
    EXPECT_EQ(e->subject, "*");
    // A group's end entry likewise holds only its member end entry, and as the first record its
    // prev refers to itself.
    AreaGroup* group = AreaGroupList.end;
    EXPECT_EQ(group->memberFirst, group->memberEnd);
    EXPECT_EQ(group->memberEnd->next, group->memberEnd);
    EXPECT_EQ(group->prev, group);
}

TEST(CreateConfiguration, ExecutorStartValuesWithoutDefaults) {
    createConfiguration(ConfigProgram::Configurator);
    appendEndEntry(MoveJobList);
    createConfiguration(ConfigProgram::Executor);  // replaces the former lists
    EXPECT_EQ(SysopName, "");
    EXPECT_EQ(LogFile, "");
    // Without defaults, end entries, their exceptions and newly appended ones keep empty texts and
    // zero numbers.
    EXPECT_FALSE(endEntriesGetDefaults());
    EXPECT_TRUE(onlyEndEntry(MoveJobList));
    EXPECT_EQ(MoveJobList.end->fromName, "");
    EXPECT_EQ(MoveJobList.end->priority, 0);
    EXPECT_EQ(MoveJobList.end->exceptionEnd->fromName, "");
    KillJob* filled = appendEndEntry(KillJobList);
    EXPECT_EQ(KillJobList.end->fromName, "");
    EXPECT_EQ(KillJobList.end->exceptionEnd->subject, "");
    // appendException returns the new exception, which in an empty list becomes the first.
    EXPECT_EQ(appendException(*filled), filled->exceptionFirst);
    EXPECT_EQ(filled->exceptionEnd->toName, "");
}

class ListOperations : public testing::Test {
protected:
    void SetUp() override {
        createConfiguration(ConfigProgram::Configurator);
        // current kept referring to the former end entry, which the first append turned into job
        // a.
        for (const char* c : {"a", "b", "c"}) appendEndEntry(MoveJobList)->comment = c;
    }
    MoveJob* job(int index) {
        MoveJob* j = MoveJobList.first;
        while (index-- > 0) j = j->next;
        return j;
    }
};

TEST_F(ListOperations, AppendFillsFormerEndEntry) {
    EXPECT_EQ(comments(MoveJobList), (std::vector<IString>{"a", "b", "c"}));
    expectLinked(MoveJobList);
    EXPECT_EQ(MoveJobList.end->comment, "");
    EXPECT_EQ(MoveJobList.end->fromName, "*");  // a fresh end entry with defaults
    EXPECT_EQ(MoveJobList.end->exceptionEnd->fromName, "*");
    EXPECT_EQ(MoveJobList.current, MoveJobList.first);  // appending does not move current
}

TEST_F(ListOperations, InsertBeforeFirstMiddleAndEnd) {
    MoveJobList.current = job(0);
    // Inserting before the first makes the new record the first, with its prev referring to
    // itself.
    insertBeforeCurrent(MoveJobList)->comment = "first";
    MoveJobList.current = job(2);
    insertBeforeCurrent(MoveJobList)->comment = "middle";
    MoveJobList.current = MoveJobList.end;
    // With current at the end entry the new job goes last; current stays at the end entry and the
    // job gets the defaults.
    MoveJob* last = insertBeforeCurrent(MoveJobList);
    last->comment = "last";
    EXPECT_EQ(comments(MoveJobList), (std::vector<IString>{"first", "a", "middle", "b", "c", "last"}));
    expectLinked(MoveJobList);
    EXPECT_EQ(MoveJobList.first->prev, MoveJobList.first);
    EXPECT_EQ(MoveJobList.current, MoveJobList.end);
    EXPECT_EQ(last->priority, 1);
    EXPECT_EQ(last->exceptionFirst, last->exceptionEnd);
}

TEST_F(ListOperations, RemoveFirstMiddleAndLast) {
    appendException(*job(0))->fromName = "freed with its job";
    MoveJobList.current = job(0);
    removeCurrent(MoveJobList);
    // Removing moves current to the record behind the removed one; removing the last job leaves it
    // at the end entry.
    EXPECT_EQ(MoveJobList.current, MoveJobList.first);
    MoveJobList.current = job(1);
    removeCurrent(MoveJobList);
    EXPECT_EQ(MoveJobList.current, MoveJobList.end);
    EXPECT_EQ(comments(MoveJobList), (std::vector<IString>{"b"}));
    MoveJobList.current = job(0);
    removeCurrent(MoveJobList);
    EXPECT_TRUE(onlyEndEntry(MoveJobList));
}

TEST_F(ListOperations, ExceptionListsInsertAndUnlink) {
    MoveJob& j = *job(1);
    JobException* x = appendException(j);
    x->fromName = "x";
    JobException* y = newRecord<JobException>(true);
    y->fromName = "y";
    // linkBefore and unlinkRecord take the head by reference and move it when the first record
    // changes.
    linkBefore(j.exceptionFirst, x, y);
    EXPECT_EQ(j.exceptionFirst, y);
    EXPECT_EQ(y->next, x);
    unlinkRecord(j.exceptionFirst, y);
    freeRecord(y);
    EXPECT_EQ(j.exceptionFirst, x);
    EXPECT_EQ(x->next, j.exceptionEnd);
    EXPECT_EQ(j.exceptionEnd->fromName, "*");
}

TEST_F(ListOperations, ClearConfigurationKeepsEndEntries) {
    MoveJob* end = MoveJobList.end;
    end->comment = "kept";
    JobException* endException = appendException(*end);
    appendException(*job(0));
    AreaGroup* group = appendEndEntry(AreaGroupList);
    appendMember(*group)->tag = "MAIL";
    AreaGroupList.end->name = "end group";
    AreaGroupList.end->kind = 3;
    AreaListNode* node = appendEndEntry(AreaList);
    node->tag = "NETMAIL";
    LoadedSquishCfg = "x/squish.cfg";
    SysopName = "Me";
    ConfigModified = 1;

    // Clearing removes every record but the end entries, which keep their data and exceptions;
    // AreaList empties and LoadedSquishCfg is reset, while SysopName and ConfigModified stay.
    clearConfiguration();
    EXPECT_TRUE(onlyEndEntry(MoveJobList));
    EXPECT_EQ(MoveJobList.end, end);
    EXPECT_EQ(MoveJobList.end->prev, end);
    EXPECT_EQ(end->comment, "kept");
    EXPECT_EQ(end->exceptionFirst, endException);
    EXPECT_TRUE(onlyEndEntry(AreaGroupList));
    EXPECT_EQ(AreaGroupList.end->name, "end group");
    EXPECT_EQ(AreaGroupList.end->kind, 3);
    EXPECT_EQ(AreaList.first, AreaList.end);
    EXPECT_EQ(AreaList.end->next, AreaList.end);
    EXPECT_EQ(LoadedSquishCfg, "");
    EXPECT_EQ(SysopName, "Me");
    EXPECT_EQ(ConfigModified, 1);

    clearConfiguration();  // nothing to free, links reset again
    EXPECT_TRUE(onlyEndEntry(MoveJobList));
    EXPECT_TRUE(onlyEndEntry(AreaList));
}

TEST_F(ListOperations, MemberListsAppendBehindEndEntry) {
    AreaGroup* group = appendEndEntry(AreaGroupList);
    // Members go in before the group's member end entry, which keeps an empty tag.
    appendMember(*group)->tag = "ONE";
    appendMember(*group)->tag = "TWO";
    EXPECT_EQ(group->memberFirst->tag, "ONE");
    EXPECT_EQ(group->memberFirst->next->tag, "TWO");
    EXPECT_EQ(group->memberFirst->next->next, group->memberEnd);
    EXPECT_EQ(group->memberEnd->tag, "");
    EXPECT_EQ(group->memberEnd->next, group->memberEnd);
    EXPECT_EQ(AreaGroupList.end->prev, group);

    AreaListNode* end = group->memberEnd;
    // clearMembers keeps the same member end entry, and members can be appended again afterwards.
    clearMembers(*group);
    EXPECT_EQ(group->memberFirst, end);
    EXPECT_EQ(end->next, end);
    appendMember(*group)->tag = "THREE";
    EXPECT_EQ(group->memberFirst->tag, "THREE");
}

}  // namespace

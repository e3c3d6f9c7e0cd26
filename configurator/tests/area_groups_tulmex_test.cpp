// Groups made on the Area Groups page reach tulmex: on the example node the
// page lists the node's area tags, groups saved there go into the
// configuration file, and a Kill job in test mode that names a group reports
// the messages of exactly the group's areas.
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "area_groups_page.h"
#include "config_notebook.h"
#include "example_node.h"
#include "layout_fit.h"
#include "node_fixture.h"
#include "program_fixture.h"

namespace {

struct ExampleArea {
    const char* tag;
    const char* path;
    std::int16_t format;
};

// The areas of the example node, in squish.cfg order.
const ExampleArea EXAMPLE_AREAS[] = {
    {"NETMAIL", "mail/netmail", AREA_FORMAT_MSG},        {"BAD_MSGS", "mail/bad", AREA_FORMAT_MSG},
    {"FIDO.SYSOP", "mail/fidosyso", AREA_FORMAT_SQUISH}, {"FIDO.CHAT", "mail/fidochat", AREA_FORMAT_SQUISH},
    {"OS2.PROG", "mail/os2prog", AREA_FORMAT_SQUISH},    {"PERSONAL", "mail/personal", AREA_FORMAT_SQUISH},
    {"ARCHIVE", "mail/archive", AREA_FORMAT_SQUISH},
};

struct GroupCase {
    const char* name;
    unsigned long kindButton;
    std::vector<long> availableLines;
    std::vector<const char*> areas;  // the areas tulmex runs the job on
};

const GroupCase GROUPS[] = {
    {"Chat and Prog", 4117, {3, 4}, {"FIDO.CHAT", "OS2.PROG"}},
    {"Echos but Sysop", 4118, {2}, {"FIDO.CHAT", "OS2.PROG"}},
    {"No mail", 4120, {0, 1, 2, 3}, {"OS2.PROG", "PERSONAL", "ARCHIVE"}},
};

// Subjects reported per job comment and source area, from tulmex's console.
using Reports = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

Reports killReports(const std::string& console) {
    Reports reports;
    std::istringstream lines(console);
    std::string job;
    std::string area;
    const std::string heading = "Killed Msg (";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(heading, 0) == 0)
            job = line.substr(heading.size(), line.size() - heading.size() - 1);
        else if (line.rfind("Source: ", 0) == 0)
            area = line.substr(8);
        else if (line.rfind("      S: ", 0) == 0)
            reports[job][area].push_back(line.substr(9));
    }
    return reports;
}

class AreaGroupsTulmexTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        node = dir.file("node");
        ASSERT_TRUE(example_node::writeExampleNode(node));
        SquishCfgPath = node.c_str();
        frame = openConfigurationWindow();
        ASSERT_NE(frame, nullptr);
        auto* notebook = dynamic_cast<ConfigNotebook*>(frame->client());
        notebook->turnToPage(notebook->pageHandle(1));
        page = findWindowAs<AreaGroupsPage>(frame, 1002);
        ASSERT_NE(page, nullptr);
    }

    // Makes a group on the page as the sysop does and saves it.
    void makeGroup(const GroupCase& group) {
        auto* combo = findWindowAs<IComboBox>(page, 4114);
        auto* available = findWindowAs<IListBox>(page, 4115);
        clearByKeyboard(combo);
        typeInto(combo, group.name);
        findWindowAs<IPushButton>(page, 4110)->click();
        findWindowAs<IPushButton>(page, 4116)->click();
        for (long line : group.availableLines) available->select(line);
        findWindowAs<IPushButton>(page, 4106)->click();
        findWindowAs<IRadioButton>(page, group.kindButton)->click();
        findWindowAs<IPushButton>(page, 4111)->click();
    }

    std::string node;
    IFrameWindow* frame = nullptr;
    AreaGroupsPage* page = nullptr;
};

}  // namespace

TEST_F(AreaGroupsTulmexTest, AGroupSavedOnThePageIsTheSourceOfAKillJob) {
    auto* available = findWindowAs<IListBox>(page, 4115);
    std::vector<IString> tags;
    for (long line = 0; line < available->count(); ++line) tags.push_back(available->itemText(line));
    std::vector<IString> exampleTags;
    for (const ExampleArea& area : EXAMPLE_AREAS) exampleTags.push_back(area.tag);
    EXPECT_EQ(tags, exampleTags);

    for (const GroupCase& group : GROUPS) {
        makeGroup(group);
        KillJob* job = appendEndEntry(KillJobList);
        job->comment = group.name;
        job->source = IString("[") + group.name + "]";
    }
    findWindowAs<IComboBox>(page, 4114)->select(0);
    expectFitAndSaveScreenshot(frame->widget(), "area_groups_page_example_node.png");
    mainWindow->fileName = (node + "/groups.cfg").c_str();
    ASSERT_TRUE(sendCommand(5003));
    ASSERT_EQ(ConfigModified, 0);

    // The example's local areas are empty; a message in each shows whether the job reaches them.
    for (const char* path : {"/mail/personal", "/mail/archive"})
        writeArea(node + path, AREA_FORMAT_SQUISH, {TestMessage{"Hans Meier", "2:240/5", "All", "2:240/5", path}});

    const RunResult run = runTulmex(node, {"groups.cfg", "-k", "-t", "-a"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    Reports expected;
    for (const GroupCase& group : GROUPS)
        for (const char* tag : group.areas)
            for (const ExampleArea& area : EXAMPLE_AREAS)
                if (std::string(area.tag) == tag) {
                    const std::vector<std::string> subjects = areaSubjects(node + "/" + area.path, area.format);
                    if (!subjects.empty()) expected[group.name][tag] = subjects;
                }
    EXPECT_EQ(killReports(run.out), expected) << run.out;
    EXPECT_EQ(expected.size(), std::size(GROUPS));
}

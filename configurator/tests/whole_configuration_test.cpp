// A whole configuration made only on tulm2's pages, from File New: a group, a
// job of each type, exceptions on two of them, the Forward and Reject texts.
// Saved with File Save as and run by the real tulmex on the example node.
#include "example_node.h"
#include "layout_fit.h"
#include "list_box.h"
#include "page_fixture.h"
#include "tulmex_runner.h"

using namespace example_node;

namespace {

class WholeConfigurationTest : public ExampleNodeFixture<PageTest> {
protected:
    // Turns to page `index`; the controls named next are that page's.
    void onPage(int index) {
        turnTo(frame, index);
        page = notebookOf(frame)->window(notebookOf(frame)->pageHandle(index));
        ASSERT_NE(page, nullptr);
    }
    template <class Control>
    Control& control(unsigned long id) {
        auto* window = findWindowAs<Control>(page, id);
        EXPECT_NE(window, nullptr) << id;
        return *window;
    }
    void type(unsigned long id, const std::string& text) { typeInto(&control<IWindow>(id), text); }
    void retype(unsigned long id, const std::string& text) {
        clearByKeyboard(&control<IWindow>(id));
        typeInto(&control<IWindow>(id), text);
    }
    void click(unsigned long id) { control<IButton>(id).click(); }
    // Chooses the line of a combination box that holds `text`.
    void choose(unsigned long id, const IString& text) {
        IComboBox& box = control<IComboBox>(id);
        const long line = box.locateText(text);
        ASSERT_NE(line, IComboBox::notFound) << text.c_str();
        box.select(line);
    }
    IFrameWindow* frame = nullptr;
    IWindow* page = nullptr;
};

}  // namespace

TEST_F(WholeConfigurationTest, AConfigurationMadeOnThePagesRunsInTulmex) {
    sendCommand(5001);
    frame = openConfigurationWindow();
    ASSERT_NE(frame, nullptr);
    onPage(0);
    retype(3103, node);

    // A-Groups: the two echos that the Kill job cleans.
    onPage(1);
    type(4114, "Chat and Sysop");
    auto& available = control<IListBox>(4115);
    for (const char* tag : {"FIDO.SYSOP", "FIDO.CHAT"})
        for (long line = 0; line < available.count(); ++line)
            if (available.itemText(line) == tag) available.select(line);
    click(4106);
    click(4117);
    click(4111);

    // Move the letters to the moderator into PERSONAL, but not the rules update.
    onPage(2);
    type(5124, "Moderator letters");
    choose(5106, "FIDO.SYSOP");
    retype(5111, "Moderator");
    choose(5116, "PERSONAL");
    retype(5103, "9");
    click(5128);
    onPage(3);
    retype(114, "Rules update");
    click(120);

    // Forward the netmail for the coordinator to Peter, the text on top.
    onPage(4);
    type(6141, "For the coordinator");
    choose(6106, "NETMAIL");
    retype(6111, "Coordinator");
    choose(6123, "ARCHIVE");
    type(6129, "Peter Coordinator");
    retype(6132, "2:240/1");
    retype(6103, "7");
    click(6128);
    onPage(5);
    type(1039, "Forwarded by the sysop of 2:240/5");
    click(1059);
    click(1079);

    // Reject the adverts in netmail, the text at the end.
    onPage(7);
    type(7136, "Adverts");
    choose(7106, "NETMAIL");
    retype(7114, "for sale");
    choose(7123, "NETMAIL");
    retype(7115, "6");
    click(7128);
    onPage(8);
    type(1039, "This node takes no adverts.\nThe sysop");
    click(1069);
    click(1079);

    // Copy Anna's letters in OS2.PROG into a report file.
    onPage(10);
    type(8124, "Anna's letters");
    choose(8106, "OS2.PROG");
    retype(8105, "Anna Schmidt");
    click(8117);
    type(8118, "anna.txt");
    retype(8103, "8");
    click(8128);

    // Kill the money makers in the group, but not the sysop's own question.
    onPage(12);
    type(9103, "Money");
    choose(9106, "[Chat and Sysop]");
    retype(9114, "money");
    retype(9120, "5");
    click(9128);
    onPage(13);
    retype(105, "Hans Meier");
    click(120);
    expectFitAndSaveScreenshot(frame->widget(), "whole_configuration_kill_exceptions.png");

    {
        ModalScript script;
        script.chooseFile(node + "/pages.cfg");
        sendCommand(5004);
        ASSERT_TRUE(script.finished());
    }
    const RunResult run = runTulmex(node, {"pages.cfg", "-m", "-c", "-f", "-r", "-k", "-a"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    // Move, and its exception.
    EXPECT_EQ(subjectsOf(messagesOf(area("personal"), AREA_FORMAT_SQUISH)),
              (std::vector<std::string>{"Off-topic thread", "Question on rules"}));
    const std::vector<std::string> sysop = subjectsOf(messagesOf(area("fidosyso"), AREA_FORMAT_SQUISH));
    EXPECT_TRUE(contains(sysop, "Rules update"));
    EXPECT_FALSE(contains(sysop, "Off-topic thread"));

    // Kill through the group, and its exception.
    EXPECT_FALSE(contains(sysop, "Make money fast"));
    const std::vector<std::string> chat = subjectsOf(messagesOf(area("fidochat"), AREA_FORMAT_SQUISH));
    EXPECT_FALSE(contains(chat, "Make money at home"));
    EXPECT_FALSE(contains(chat, "Easy money"));
    EXPECT_TRUE(contains(chat, "Make money with your hobby?"));
    EXPECT_EQ(chat.size(), 8u);

    // Copy.
    const std::string report = readFileBytes(node + "/anna.txt");
    EXPECT_NE(report.find("Re: Presentation Manager question"), std::string::npos) << report;

    // Forward, the text on top of the quoted message.
    const std::vector<StoredMessage> forwarded = messagesOf(area("archive"), AREA_FORMAT_SQUISH);
    EXPECT_EQ(subjectsOf(forwarded), (std::vector<std::string>{"Routing question", "New node application"}));
    for (const StoredMessage& message : forwarded) {
        const std::size_t text = message.text.find("Forwarded by the sysop of 2:240/5\r>Original text:\r\r");
        EXPECT_NE(text, std::string::npos) << message.text;
        EXPECT_EQ(message.text.find("Forwarded by"), text) << message.text;
    }

    // Reject, the text at the end, its line break as the file keeps it.
    int notices = 0;
    for (const StoredMessage& message : messagesOf(area("netmail"), AREA_FORMAT_MSG)) {
        EXPECT_EQ(message.subject.find("for sale"), std::string::npos) << message.subject;
        if (message.subject != "Message rejected to you") continue;
        ++notices;
        const std::size_t quoted = message.text.find(">Original text:\r\r");
        const std::size_t text = message.text.find("\rThis node takes no adverts.\rThe sysop\r\r--- ");
        EXPECT_NE(quoted, std::string::npos) << message.text;
        EXPECT_NE(text, std::string::npos) << message.text;
        EXPECT_GT(text, quoted) << message.text;
    }
    EXPECT_EQ(notices, 3);
}

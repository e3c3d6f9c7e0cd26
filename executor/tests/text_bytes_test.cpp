// Move and Copy into a Squish area carry a Squish message's text and control
// information byte for byte: NULs inside the text and a trailing NUL counted
// in the length of either arrive as they were stored, read back from the
// destination's raw files.
#include "base_checker.h"
#include "node_builder.h"
#include "node_fixture.h"

#include <gtest/gtest.h>

namespace {

// A text with every byte of the literal but its terminating NUL.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

const std::string NOTE = "->Note: Message copied from SRC by CORVANDER/2 0.95\r\r";

TEST(TextBytes, MoveAndCopyCarryNulsInsideAndAtTheEnd) {
    // The second control block counts its ending NUL, as editors write it.
    const std::string controls[] = {bytes("\x01MSGID: 2:240/7 12345678"),
                                    bytes("\x01MSGID: 2:240/7 9abcdef0\x01PID: Ed\0")};
    ApiInfo info;
    info.defaultZone = 2;
    startMessageApi(info);
    const std::string texts[] = {bytes("First part\r\0second part after a NUL\r"), bytes("Ends in a counted NUL\r\0")};
    for (const char* switchText : {"-m", "-c"}) {
        SCOPED_TRACE(switchText);
        Node node;
        node.writeSquishCfg("Address 2:240/5\nEchoArea SRC src -$\nEchoArea DST dst -$\n");
        std::vector<NodeMessage> messages;
        for (const std::string& text : texts) {
            NodeMessage message;
            message.header = messageHeader("Ann", FidoAddress{2, 240, 7, 0}, "All", FidoAddress{2, 240, 5, 0},
                                           "Subject " + IString::number(messages.size() + 1), 0,
                                           DateTimeParts{2026, 11, 3, 14, 5, 30});
            message.text = text;
            message.control = controls[messages.size()];
            messages.push_back(message);
        }
        ASSERT_TRUE(appendMessages(node.file("src"), AREA_FORMAT_SQUISH, messages));
        ASSERT_TRUE(appendMessages(node.file("dst"), AREA_FORMAT_SQUISH, {}));
        BaseCheck source = checkSquishBase(node.file("src"));
        ASSERT_EQ(source.messages.size(), 2u);
        ASSERT_EQ(source.messages[0].storedText, texts[0]);
        ASSERT_EQ(source.messages[1].storedText, texts[1]);
        ASSERT_EQ(source.messages[1].storedControl, controls[1]);

        ConfigFileBuilder config = node.config();
        if (std::string(switchText) == "-m") {
            MoveJob job = defaultJob<MoveJob>("Job", "SRC", 5);
            job.destination = "DST";
            config.record(TAG_MOVE_JOB, job);
        } else {
            CopyJob job = defaultJob<CopyJob>("Job", "SRC", 5);
            job.destination = "DST";
            config.record(TAG_COPY_JOB, job);
        }
        node.writeConfig(config);
        ASSERT_EQ(node.run({switchText}).exitCode, 0);

        BaseCheck destination = checkSquishBase(node.file("dst"));
        ASSERT_TRUE(destination.consistent()) << destination.describe();
        ASSERT_EQ(destination.messages.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(destination.messages[i].storedText, (std::string(switchText) == "-c" ? NOTE : "") + texts[i]);
            EXPECT_EQ(destination.messages[i].storedControl, controls[i]);
        }
    }
}

}  // namespace

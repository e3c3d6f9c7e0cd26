// A writer killed at any of its file calls leaves every message of a *.MSG area whole or
// absent, and the area opens again.
#include "file_io.h"
#include "msg_area.h"

#include "base_checker.h"
#include "msg_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <random>

namespace {

// A text that tells whether it is complete: "<length>:" + pattern + "#".
std::string checkedText(std::size_t length) {
    // The decimal length prefix lets a reader rebuild the exact text it should see, so a copy that
    // is cut or padded no longer matches; for length 3 the text is "3:abc#".
    std::string text = std::to_string(length) + ':';
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    return text + '#';
}

// A colon that is missing or first is rejected before parsing; a cut text then loses its '#' or
// differs from the text rebuilt for its stated length.
bool isCheckedText(const std::string& text) {
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::size_t length = std::stoul(text.substr(0, colon));
    return text == checkedText(length);
}

// Creates, updates and deletes messages until it is killed.
[[noreturn]] void writeForever(const std::string& path, unsigned seed) {
    // Seeded per round, so each child writes different sizes but every run repeats the same ones.
    std::mt19937 random(seed);
    MessageHeader header;
    setField(header.fromName, sizeof header.fromName, "Writer");
    setField(header.toName, sizeof header.toName, "Reader");
    header.origin = {2, 1, 2, 3};
    for (;;) {
        // The area is reopened on every pass, so the file calls of opening are also among those
        // the kill can land on.
        auto area = openMsgArea(path.c_str(), AREA_EXISTING);
        if (!area) ::_exit(1);
        // Text lengths run from 0 to 29999, plus the prefix and the '#'.
        std::string text = checkedText(random() % 30000);
        std::string control = "\x01MSGID: 2:1/2.3 1";
        auto message = area->openMessage(OPEN_CREATE, 0);
        // The first call carries the header, the control and the first half of the text and
        // declares the full text length; the second appends the rest, so a kill between them would
        // leave a half-written message.
        message->writeMessage(0, &header, text.data(), static_cast<std::uint32_t>(text.size() / 2),
                              static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(control.size()),
                              control.data());
        message->writeMessage(1, nullptr, text.data() + text.size() / 2,
                              static_cast<std::uint32_t>(text.size() - text.size() / 2),
                              static_cast<std::uint32_t>(text.size()), 0, nullptr);
        message->closeMessage();
        area->setCurrentMessage(0);
        // Rewinds to the first message and toggles its received flag with a header-only rewrite,
        // then deletes it half the time, so updates and deletions are exposed to the kill as well
        // as creation.
        if (auto first = area->openMessage(OPEN_UPDATE, MESSAGE_NEXT)) {
            MessageHeader h;
            first->readMessage(&h, 0, 0, nullptr, 0, nullptr);
            h.attributes ^= ATTR_RECEIVED;
            first->writeMessage(0, &h, nullptr, 0, 0, 0, nullptr);
            first->closeMessage();
            if (random() % 2) area->deleteMessage(area->currentMessage());
        }
    }
}

TEST(MsgKill, EveryMessageIsWholeOrAbsentAfterAKill) {
    ApiInfo info;
    info.defaultZone = 2;
    startMessageApi(info);
    TempDir dir;
    std::string path = dir.path().string();
    std::mt19937 random(12345);
    int checked = 0;
    for (int round = 0; round < 25; ++round) {
        // Killed at a file call of its own, picked at random.
        std::uint64_t call = 1 + random() % 150;
        // The test process must stay single-threaded up to here, because the child goes on in
        // writeForever without exec.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only in the child: the fault kills the process at its call-th file call, and
            // writeForever never returns, so the child never reaches the checks below.
            setFileFault(FileFault::KILL, call);
            writeForever(path, static_cast<unsigned>(round));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A writer that ended through _exit, such as on a failed open, fails the round, because
        // nothing was then killed mid-write.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        auto area = openMsgArea(path.c_str(), AREA_EXISTING);
        ASSERT_TRUE(area);
        area->setCurrentMessage(0);
        // Reads every message from the first on, until MESSAGE_NEXT finds none.
        while (auto message = area->openMessage(OPEN_READ, MESSAGE_NEXT)) {
            MessageHeader h;
            std::string text(message->messageTextLength(), '\0');
            ASSERT_EQ(message->readMessage(&h, 0, static_cast<std::uint32_t>(text.size()), &text[0], 0, nullptr),
                      static_cast<std::int64_t>(text.size()));
            EXPECT_STREQ(h.fromName, "Writer");
            EXPECT_EQ(h.origin.point, 3);
            EXPECT_TRUE(isCheckedText(text)) << "message " << area->currentMessage() << " is cut";
            ++checked;
        }
        // The raw bytes: every file a whole message ending with its NUL, or
        // the one temporary file of the killed writer.
        BaseCheck raw = checkMsgDirectory(path);
        // The raw check of the files must agree as a whole, whatever the API reports.
        EXPECT_TRUE(raw.consistent()) << raw.describe();
        for (const CheckedMessage& message : raw.messages)
            EXPECT_TRUE(!message.storedText.empty() && message.storedText.back() == '\0') << "a file is not whole";
        EXPECT_LE(raw.temporaryFiles.size(), 1u);
        // Counting every directory entry catches a file that neither the messages nor the
        // temporary files account for.
        auto files = std::distance(std::filesystem::directory_iterator(dir.path()), {});
        EXPECT_EQ(static_cast<std::size_t>(files), raw.messages.size() + raw.temporaryFiles.size());
        // The killed writer's temporary file is removed, so the next round starts from whole
        // messages only.
        for (const std::string& name : raw.temporaryFiles) std::filesystem::remove(dir.file(name));
    }
    // Over all rounds at least one message must have been read and checked, or the test proved
    // nothing.
    EXPECT_GT(checked, 0);
    stopMessageApi();
}

}  // namespace

// Messages longer than LARGEST_MESSAGE in both formats: they open, so that a
// scan can name them and go on, but nothing of them is read or written; a
// message of exactly that length is read whole.
#include "msgapi.h"

#include "squish_test_support.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* formatName(const ::testing::TestParamInfo<std::int16_t>& info) {
    return info.param == AREA_FORMAT_SQUISH ? "Squish" : "Msg";
}

class LargeMessageTest : public ::testing::TestWithParam<std::int16_t> {
protected:
    void SetUp() override {
        startMessageApi(ApiInfo{});
        if (GetParam() == AREA_FORMAT_MSG) std::filesystem::create_directory(path());
    }
    void TearDown() override { stopMessageApi(); }

    std::string path() const { return dir.file("area"); }
    std::unique_ptr<AreaHandle> open() const { return openMessageArea(path().c_str(), AREA_EXISTING, GetParam()); }

    // Adds a message whose stored length (a Squish frame's message length,
    // a *.MSG file's size) is `length`.
    void add(const std::string& subject, std::uint64_t length) {
        const bool squish = GetParam() == AREA_FORMAT_SQUISH;
        // A Squish text makes up the length itself; a *.MSG file is filled up afterwards.
        const std::string text = squish ? std::string(length - MESSAGE_HEADER_SIZE, 'x') : "hello";
        auto area = openMessageArea(path().c_str(), AREA_CREATE, GetParam());
        ASSERT_TRUE(area);
        ASSERT_EQ(addMessage(*area, makeHeader("Al", "Bob", subject), "", text), 0);
        const std::uint32_t number = area->highestMessage();
        ASSERT_EQ(area->closeMessageArea(), 0);
        // Sparse: the file system keeps no bytes for the filling.
        if (!squish) std::filesystem::resize_file(dir.file("area/" + std::to_string(number) + ".msg"), length);
    }

    // The bytes of every file of the area.
    std::string files() const {
        std::string all;
        for (const std::string& name : {path() + ".sqd", path() + ".sqi"})
            if (std::filesystem::exists(name)) all += bytesOf(name);
        if (std::filesystem::is_directory(path()))
            for (const auto& entry : std::filesystem::directory_iterator(path()))
                all += entry.path().filename().string() + bytesOf(entry.path().string());
        return all;
    }

    // A file's bytes in one read (the files here are long).
    static std::string bytesOf(const std::string& name) {
        std::string bytes(std::filesystem::file_size(name), '\0');
        std::ifstream(name, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }

    TempDir dir;
};

}  // namespace

TEST_P(LargeMessageTest, ALongerMessageOpensButIsNeitherReadNorWritten) {
    add("Small", 1000);
    add("Too large", std::uint64_t(LARGEST_MESSAGE) + 1);
    add("At the bound", LARGEST_MESSAGE);
    add("After", 1000);
    const std::string before = files();

    auto area = open();
    ASSERT_TRUE(area);
    std::vector<std::string> seen;
    std::uint32_t tooLarge = 0;
    while (auto message = area->openMessage(OPEN_READ, MESSAGE_NEXT)) {
        const std::uint32_t number = area->currentMessage();
        if (seen.size() != 1) {
            EXPECT_FALSE(message->isTooLarge()) << number;
            ReadBack back;
            ASSERT_TRUE(readWhole(*area, number, back)) << number;
            seen.push_back(back.header.subject);
            continue;
        }
        seen.push_back("too large");
        tooLarge = number;
        EXPECT_TRUE(message->isTooLarge());
        MessageHeader header;
        char text[16];
        char control[16];
        EXPECT_EQ(message->readMessage(&header, 0, 0, nullptr, 0, nullptr), -1);
        EXPECT_EQ(message->readMessage(nullptr, 0, sizeof text, text, sizeof control, control), -1);
        EXPECT_EQ(message->messageTextLength(), 0u);
        EXPECT_EQ(message->messageControlLength(), 0u);
        EXPECT_EQ(message->storedControlLength(), 0u);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Small", "too large", "At the bound", "After"}));

    // Opened for update, it takes no header either.
    auto update = area->openMessage(OPEN_UPDATE, tooLarge);
    ASSERT_TRUE(update);
    EXPECT_TRUE(update->isTooLarge());
    const MessageHeader marked = makeHeader("Al", "Bob", "Marked");
    EXPECT_EQ(update->writeMessage(0, &marked, nullptr, 0, 0, 0, nullptr), -1);
    update->closeMessage();
    EXPECT_EQ(area->closeMessageArea(), 0);
    EXPECT_TRUE(files() == before) << "a file of the area changed";
}

TEST_P(LargeMessageTest, AMessageAtTheBoundIsReadWhole) {
    add("At the bound", LARGEST_MESSAGE);
    auto area = open();
    ASSERT_TRUE(area);
    ReadBack back;
    ASSERT_TRUE(readWhole(*area, area->highestMessage(), back));
    EXPECT_STREQ(back.header.subject, "At the bound");
    // A *.MSG text ends at the first NUL of the filling.
    const std::size_t expected = GetParam() == AREA_FORMAT_SQUISH ? LARGEST_MESSAGE - MESSAGE_HEADER_SIZE : 5;
    EXPECT_EQ(back.text.size(), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, LargeMessageTest, ::testing::Values(AREA_FORMAT_SQUISH, AREA_FORMAT_MSG), formatName);

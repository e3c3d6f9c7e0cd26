// The example node in a test's temporary directory: writing it, the message
// API around a test, and reading back the messages of its areas.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "msgapi.h"

namespace example_node {

struct StoredMessage {
    std::string from;
    std::string to;
    std::string subject;
    std::uint32_t attributes;
    std::string text;
};

inline std::string fieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

inline std::string textOf(MessageHandle& message) {
    std::string text(message.messageTextLength(), '\0');
    const std::int64_t read =
        message.readMessage(nullptr, 0, static_cast<std::uint32_t>(text.size()), text.data(), 0, nullptr);
    text.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
    return text.substr(0, text.find('\0'));
}

// The headers and texts of the area's messages, in number order.
inline std::vector<StoredMessage> messagesOf(const std::string& path, std::int16_t format) {
    std::vector<StoredMessage> messages;
    std::unique_ptr<AreaHandle> area = openMessageArea(path.c_str(), AREA_EXISTING, format);
    if (!area) {
        ADD_FAILURE() << "cannot open " << path;
        return messages;
    }
    area->setCurrentMessage(0);
    while (area->currentMessage() < area->highestMessage()) {
        std::unique_ptr<MessageHandle> message = area->openMessage(OPEN_READ, MESSAGE_NEXT);
        if (!message) break;
        MessageHeader header;
        message->readMessage(&header, 0, 0, nullptr, 0, nullptr);
        std::string text = textOf(*message);
        message->closeMessage();
        messages.push_back({fieldText(header.fromName, sizeof header.fromName),
                            fieldText(header.toName, sizeof header.toName),
                            fieldText(header.subject, sizeof header.subject), header.attributes, std::move(text)});
    }
    area->closeMessageArea();
    return messages;
}

inline std::vector<std::string> subjectsOf(const std::vector<StoredMessage>& messages) {
    std::vector<std::string> subjects;
    for (const StoredMessage& message : messages) subjects.push_back(message.subject);
    return subjects;
}

inline bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Writes the example node into the directory `node`; false when the tool failed.
inline bool writeExampleNode(const std::string& node) {
    return std::system(("'" MAKE_EXAMPLE_NODE_PATH "' '" + node + "' >/dev/null").c_str()) == 0;
}

// A fixture on `Base` (which holds `dir`) with the example node written and
// the message API started for the test.
template <class Base>
class ExampleNodeFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        node = this->dir.file("node");
        ASSERT_TRUE(writeExampleNode(node));
        ApiInfo info;
        info.defaultZone = 2;
        startMessageApi(info);
    }
    void TearDown() override {
        stopMessageApi();
        Base::TearDown();
    }

    std::string area(const char* path) const { return node + "/mail/" + path; }

    std::string node;
};

}  // namespace example_node

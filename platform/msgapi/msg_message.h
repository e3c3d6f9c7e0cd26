// One open message of a *.MSG area. A message read or opened for update is
// read whole at open; a created message is kept in memory and stored whole
// when it is closed, under the area's highest number + 1 (never 1).
#pragma once

#include "descriptor.h"
#include "msg_area_state.h"
#include "msg_format.h"
#include "msgapi.h"

#include <memory>

class MsgMessage : public MessageHandle {
public:
    // A message being created.
    explicit MsgMessage(std::shared_ptr<MsgAreaState> area);
    // Message `number`, read (and for OPEN_UPDATE kept open) from `file`.
    MsgMessage(std::shared_ptr<MsgAreaState> area, int mode, std::uint32_t number, MsgContent content, Descriptor file);
    // Message `number`, whose file is larger than LARGEST_MESSAGE: nothing of it is read.
    static std::unique_ptr<MsgMessage> tooLarge(std::shared_ptr<MsgAreaState> area, std::uint32_t number);
    ~MsgMessage() override;

    std::int64_t readMessage(MessageHeader* header, std::uint32_t offset, std::uint32_t textSize, char* text,
                             std::uint32_t controlSize, char* control) override;
    int writeMessage(int append, const MessageHeader* header, const char* text, std::uint32_t textLength,
                     std::uint32_t totalTextLength, std::uint32_t controlLength, const char* control) override;
    int closeMessage() override;
    std::uint32_t messageTextLength() override;
    std::uint32_t messageControlLength() override;
    bool isTooLarge() override { return tooLarge_; }

private:
    int rewriteHeader(const MessageHeader& header);
    int storeCreated();

    std::shared_ptr<MsgAreaState> area_;
    int mode_;
    std::uint32_t number_;
    MsgContent content_;
    Descriptor file_;
    std::uint32_t totalTextLength_ = 0;
    bool written_ = false;
    bool closed_ = false;
    bool tooLarge_ = false;
};

// True for the dummy messages that tossers keep in 1.msg as a high-water mark.
bool isHighWaterDummy(const MessageHeader& header);

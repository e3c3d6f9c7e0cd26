// One message of a Squish area, opened for reading, for update (its header
// rewritten in place) or created (kept in memory until it is closed, then
// added to the base whole).
#pragma once

#include "msgapi.h"
#include "squish_base.h"

#include <memory>
#include <string>

class SquishMessage : public MessageHandle {
public:
    // An existing message, message `number` of the area, whose frame header
    // `frame` has just been loaded.
    SquishMessage(std::shared_ptr<SquishBase> base, int mode, std::uint32_t number, const SquishIndexRecord& record,
                  const SquishFrameHeader& frame);
    // A new message for the area standing at `cursor`, added to the base when closed.
    SquishMessage(std::shared_ptr<SquishBase> base, std::shared_ptr<SquishCursor> cursor);
    ~SquishMessage() override;

    std::int64_t readMessage(MessageHeader* header, std::uint32_t offset, std::uint32_t textSize, char* text,
                             std::uint32_t controlSize, char* control) override;
    int writeMessage(int append, const MessageHeader* header, const char* text, std::uint32_t textLength,
                     std::uint32_t totalTextLength, std::uint32_t controlLength, const char* control) override;
    int closeMessage() override;
    std::uint32_t messageTextLength() override;
    std::uint32_t messageControlLength() override;
    std::uint32_t storedControlLength() override;
    bool isTooLarge() override;

private:
    // Where the message's control block and text lie in the data file.
    bool locateParts(std::uint64_t& controlStart, std::uint32_t& controlLength, std::uint32_t& textLength);
    // The length of the part at `start` up to `length` bytes or its first NUL.
    std::uint32_t partLength(std::uint64_t start, std::uint32_t length);
    // Copies the part at `start` (with `toNul`, cut at its first NUL) from
    // `offset` into a caller's buffer. Texts are carried byte for byte, NULs
    // included; the control block ends at its first NUL.
    std::int64_t copyPart(std::uint64_t start, std::uint32_t length, bool toNul, std::uint32_t offset, char* buffer,
                          std::uint32_t size);
    int writeNewMessage(int append, const MessageHeader* header, const char* text, std::uint32_t textLength,
                        std::uint32_t totalTextLength, std::uint32_t controlLength, const char* control);
    int rewriteHeader(const MessageHeader& header);

    std::shared_ptr<SquishBase> base_;
    std::shared_ptr<SquishCursor> cursor_;
    int mode_;
    bool closed_ = false;

    std::uint32_t number_ = 0;
    SquishIndexRecord record_;
    // The frame header, loaded again once the base has changed since.
    SquishFrameHeader frame_;
    std::uint64_t frameGeneration_ = 0;

    std::string message_;
    bool written_ = false;
    std::uint32_t controlLength_ = 0;
    std::uint32_t textWritten_ = 0;
};

/*
 * Holds one open *.MSG message in memory and maps the MessageHandle calls onto it. A read or
 * update message arrives with its content already parsed. An update can only rewrite the 190
 * header bytes in place through the kept descriptor. A created message collects its header,
 * control and text through writeMessage calls that must begin with append 0. It reaches the
 * directory only in closeMessage, or in the destructor when closeMessage was not called, as one
 * whole file built by buildMsgFile.
 */
#include "msg_message.h"

#include "api_state.h"
#include "file_io.h"
#include "msg_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies up to `size` bytes of `source` from `offset`, NUL-ended when room is
// left; returns the count of bytes copied.
std::uint32_t copyOut(const std::string& source, std::uint32_t offset, std::uint32_t size, char* target) {
    // An offset past the end gives a count of 0, so a size above 0 still writes a NUL at
    // target[0]. Example: "abcdef", offset 4, size 10 copies "ef", puts a NUL at target[2] and
    // returns 2. When count equals size, no NUL is written.
    if (!target || size == 0) return 0;
    std::size_t start = std::min<std::size_t>(offset, source.size());
    std::size_t count = std::min<std::size_t>(size, source.size() - start);
    std::memcpy(target, source.data() + start, count);
    if (count < size) target[count] = '\0';
    return static_cast<std::uint32_t>(count);
}

bool fieldIs(const char* field, std::size_t size, const char* text) {
    // The field need not be NUL-ended, so its length is taken with strnlen bounded by the field
    // size, and both length and bytes must match.
    return strnlen(field, size) == std::strlen(text) && std::strncmp(field, text, size) == 0;
}

}  // namespace

bool isHighWaterDummy(const MessageHeader& header) {
    // Matches any of three fixed sender names; the last counts only together with a fixed subject.
    return fieldIs(header.fromName, sizeof header.fromName, "-=|\xA0SquishMail\xA0|=-") ||
           fieldIs(header.fromName, sizeof header.fromName, "-=|smapi internal|=-") ||
           (fieldIs(header.fromName, sizeof header.fromName, "CrashMail II") &&
            fieldIs(header.subject, sizeof header.subject, "HighWater mark"));
}

// A created message has number 0 until storeCreated gives it the number its file got.
MsgMessage::MsgMessage(std::shared_ptr<MsgAreaState> area) : area_(std::move(area)), mode_(OPEN_CREATE), number_(0) {}

MsgMessage::MsgMessage(std::shared_ptr<MsgAreaState> area, int mode, std::uint32_t number, MsgContent content,
                       Descriptor file)
    : area_(std::move(area)), mode_(mode), number_(number), content_(std::move(content)), file_(std::move(file)) {}

std::unique_ptr<MsgMessage> MsgMessage::tooLarge(std::shared_ptr<MsgAreaState> area, std::uint32_t number) {
    // Carries no content and no descriptor; tooLarge_ makes readMessage and writeMessage return
    // -1.
    auto message = std::make_unique<MsgMessage>(std::move(area), OPEN_READ, number, MsgContent(), Descriptor());
    message->tooLarge_ = true;
    return message;
}

MsgMessage::~MsgMessage() {
    // A created message that was never closed is still stored here, but the result is lost.
    if (!closed_) closeMessage();
}

std::int64_t MsgMessage::readMessage(MessageHeader* header, std::uint32_t offset, std::uint32_t textSize, char* text,
                                     std::uint32_t controlSize, char* control) {
    if (closed_ || tooLarge_) return -1;
    if (header) *header = content_.header;
    // Control information is always copied from its start; only the text honours `offset`.
    copyOut(content_.control, 0, controlSize, control);
    return copyOut(content_.text, offset, textSize, text);
}

int MsgMessage::writeMessage(int append, const MessageHeader* header, const char* text, std::uint32_t textLength,
                             std::uint32_t totalTextLength, std::uint32_t controlLength, const char* control) {
    if (closed_) return -1;
    if (mode_ == OPEN_UPDATE) {
        // Any text, control or reserved length makes the update fail, because only the header can
        // be rewritten in place.
        bool headerOnly = append == 0 && header && textLength == 0 && totalTextLength == 0 && controlLength == 0;
        return headerOnly ? rewriteHeader(*header) : -1;
    }
    // Covers OPEN_READ and an append 1 that comes before any append 0.
    if (mode_ != OPEN_CREATE || (append != 0 && !written_)) return -1;
    if (append == 0) {
        // A second append 0 discards everything written before and starts the message again.
        content_ = MsgContent();
        if (header) content_.header = *header;
        if (control) content_.control.assign(control, controlLength);
        // Only kept for messageTextLength; no bytes are reserved anywhere.
        totalTextLength_ = totalTextLength;
        written_ = true;
    }
    if (text) content_.text.append(text, textLength);
    return 0;
}

int MsgMessage::rewriteHeader(const MessageHeader& header) {
    unsigned char bytes[MSG_HEADER_SIZE];
    encodeMsgHeader(header, bytes);
    // Writes just the 190 header bytes at offset 0, so the body and its INTL, FMPT and TOPT lines
    // stay as stored; zones and points changed in `header` are not written. The copy in memory
    // changes only after the write succeeded.
    if (!writeFileAt(file_.get(), bytes, sizeof bytes, 0)) return -1;
    content_.header = header;
    return 0;
}

int MsgMessage::storeCreated() {
    std::string bytes = buildMsgFile(content_.header, content_.control, content_.text, messageApiDefaultZone());
    std::uint32_t number = area_->directory->createFile(bytes, area_->firstFreeNumber());
    if (number == 0) return -1;
    // The area's list of numbers is updated only when it has already been scanned.
    if (area_->scanned) area_->numbers.insert(number);
    area_->unsynced = true;
    number_ = number;
    return 0;
}

int MsgMessage::closeMessage() {
    if (closed_) return -1;
    // Set first, so that a second close returns -1 and the destructor does nothing.
    closed_ = true;
    file_ = Descriptor();
    // A created message with no append 0 stores nothing and still returns 0.
    return (mode_ == OPEN_CREATE && written_) ? storeCreated() : 0;
}

std::uint32_t MsgMessage::messageTextLength() {
    // Example: 100 bytes reserved and 40 appended report 100.
    if (mode_ == OPEN_CREATE) return std::max<std::uint32_t>(totalTextLength_, content_.text.size());
    return static_cast<std::uint32_t>(content_.text.size());
}

std::uint32_t MsgMessage::messageControlLength() { return static_cast<std::uint32_t>(content_.control.size()); }

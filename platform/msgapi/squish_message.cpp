/*
 * Reads existing messages straight from views of the base's data file and builds new ones in
 * memory. For a read, locateParts() reloads the frame header when the base's generation has moved
 * on, then derives where the control block and the text lie. partLength() and copyPart() walk
 * those parts in pieces of at most 1 MiB. A created message is assembled by writeNewMessage() into
 * message_, laid out as it will be stored. It reaches the base only in closeMessage(): queued when
 * the cursor is batching, otherwise added between beginChange() and endChange().
 */
#include "squish_message.h"

#include <algorithm>
#include <cstring>

namespace {

// Long parts are read piece by piece, so that no part is held whole.
constexpr std::uint32_t PIECE_SIZE = 1 << 20;

// The index hash is the to-name hash, with INDEX_HASH_RECEIVED set when the header carries
// ATTR_RECEIVED, so marking a message received changes its stored hash.
std::uint32_t indexHash(const MessageHeader& header) {
    std::uint32_t hash = squishNameHash(header.toName, sizeof header.toName);
    return (header.attributes & ATTR_RECEIVED) ? hash | INDEX_HASH_RECEIVED : hash;
}

}  // namespace

SquishMessage::SquishMessage(std::shared_ptr<SquishBase> base, int mode, std::uint32_t number,
                             const SquishIndexRecord& record, const SquishFrameHeader& frame)
    : base_(std::move(base)),
      mode_(mode),
      number_(number),
      record_(record),
      frame_(frame),
      frameGeneration_(base_->generation()) {}

SquishMessage::SquishMessage(std::shared_ptr<SquishBase> base, std::shared_ptr<SquishCursor> cursor)
    : base_(std::move(base)), cursor_(std::move(cursor)), mode_(OPEN_CREATE) {}

SquishMessage::~SquishMessage() { closeMessage(); }

bool SquishMessage::locateParts(std::uint64_t& controlStart, std::uint32_t& controlLength, std::uint32_t& textLength) {
    if (closed_ || mode_ == OPEN_CREATE) return false;
    if (frameGeneration_ != base_->generation()) {
        if (!base_->loadFrame(record_.offset, frame_)) return false;
        frameGeneration_ = base_->generation();
    }
    // An oversized frame is refused before any part is located, so the length queries give 0 for
    // it and readMessage gives -1.
    if (isTooLarge()) return false;
    controlStart = std::uint64_t(record_.offset) + SQUISH_FRAME_HEADER_SIZE + MESSAGE_HEADER_SIZE;
    controlLength = frame_.controlLength;
    // The text is whatever the message length holds past the fixed header and the control block.
    // With a message length of the header size plus 740 and a control length of 40, the text is
    // 700 bytes.
    textLength = frame_.messageLength - MESSAGE_HEADER_SIZE - frame_.controlLength;
    return true;
}

std::uint32_t SquishMessage::partLength(std::uint64_t start, std::uint32_t length) {
    for (std::uint32_t done = 0; done < length;) {
        std::uint32_t piece = std::min(PIECE_SIZE, length - done);
        const unsigned char* bytes = base_->data().view(start + done, piece);
        // When a view fails, the bytes already scanned are taken as the part's length.
        if (!bytes) return done;
        if (const void* nul = std::memchr(bytes, 0, piece))
            return done + static_cast<std::uint32_t>(static_cast<const unsigned char*>(nul) - bytes);
        done += piece;
    }
    return length;
}

std::int64_t SquishMessage::copyPart(std::uint64_t start, std::uint32_t length, bool toNul, std::uint32_t offset,
                                     char* buffer, std::uint32_t size) {
    std::uint32_t used = toNul ? partLength(start, length) : length;
    // Nothing is copied when `offset` is at or past the used length; otherwise at most `size`
    // bytes are. For example, used 100, offset 90 and size 50 copy 10 bytes.
    std::uint32_t count = offset < used ? std::min(size, used - offset) : 0;
    for (std::uint32_t done = 0; done < count;) {
        std::uint32_t piece = std::min(PIECE_SIZE, count - done);
        const unsigned char* bytes = base_->data().view(start + offset + done, piece);
        if (!bytes) return -1;
        std::memcpy(buffer + done, bytes, piece);
        done += piece;
    }
    // A terminating NUL is added only when the buffer has room left. A buffer filled exactly stays
    // unterminated, and the count returned never includes the NUL.
    if (count < size) buffer[count] = '\0';
    return count;
}

std::int64_t SquishMessage::readMessage(MessageHeader* header, std::uint32_t offset, std::uint32_t textSize, char* text,
                                        std::uint32_t controlSize, char* control) {
    std::uint64_t controlStart;
    std::uint32_t controlLength;
    std::uint32_t textLength;
    if (!locateParts(controlStart, controlLength, textLength)) return -1;
    if (header) {
        const unsigned char* bytes =
            base_->data().view(std::uint64_t(record_.offset) + SQUISH_FRAME_HEADER_SIZE, MESSAGE_HEADER_SIZE);
        if (!bytes) return -1;
        decodeMessageHeader(bytes, *header);
    }
    // The control block is always copied from its start and cut at its first NUL; `offset` applies
    // to the text only.
    if (control && controlSize > 0 && copyPart(controlStart, controlLength, true, 0, control, controlSize) < 0)
        return -1;
    if (!text || textSize == 0) return 0;
    return copyPart(controlStart + controlLength, textLength, false, offset, text, textSize);
}

std::uint32_t SquishMessage::messageTextLength() {
    if (mode_ == OPEN_CREATE) return textWritten_;
    std::uint64_t controlStart;
    std::uint32_t controlLength;
    std::uint32_t textLength;
    return locateParts(controlStart, controlLength, textLength) ? textLength : 0;
}

std::uint32_t SquishMessage::messageControlLength() {
    if (mode_ == OPEN_CREATE) return controlLength_;
    std::uint64_t controlStart;
    std::uint32_t controlLength;
    std::uint32_t textLength;
    return locateParts(controlStart, controlLength, textLength) ? partLength(controlStart, controlLength) : 0;
}

std::uint32_t SquishMessage::storedControlLength() {
    if (mode_ == OPEN_CREATE) return controlLength_;
    std::uint64_t controlStart;
    std::uint32_t controlLength;
    std::uint32_t textLength;
    if (!locateParts(controlStart, controlLength, textLength)) return 0;
    std::uint32_t untilNul = partLength(controlStart, controlLength);
    // The stored length counts a NUL found inside the block. A NUL after 30 bytes of a 40-byte
    // block gives 31; with no NUL, it is 40.
    return untilNul < controlLength ? untilNul + 1 : controlLength;
}

bool SquishMessage::isTooLarge() { return mode_ != OPEN_CREATE && frame_.messageLength > LARGEST_MESSAGE; }

int SquishMessage::writeMessage(int append, const MessageHeader* header, const char* text, std::uint32_t textLength,
                                std::uint32_t totalTextLength, std::uint32_t controlLength, const char* control) {
    if (closed_) return -1;
    if (mode_ == OPEN_CREATE)
        return writeNewMessage(append, header, text, textLength, totalTextLength, controlLength, control);
    SquishBase::serviceAll();
    // An opened message takes only a header-only write. Any text, control block or append is
    // refused with -1, as is a write in any mode but OPEN_UPDATE.
    bool headerOnly = append == 0 && header && textLength == 0 && totalTextLength == 0 && controlLength == 0;
    if (mode_ != OPEN_UPDATE || !headerOnly || isTooLarge()) return -1;
    return rewriteHeader(*header);
}

int SquishMessage::writeNewMessage(int append, const MessageHeader* header, const char* text, std::uint32_t textLength,
                                   std::uint32_t totalTextLength, std::uint32_t controlLength, const char* control) {
    if (textLength > 0 && !text) return -1;
    if (append != 0) {
        // An append lands after the control block and the text written so far. It must fit within
        // the size reserved by the first write's total text length.
        std::uint64_t end = std::uint64_t(MESSAGE_HEADER_SIZE) + controlLength_ + textWritten_ + textLength;
        if (!written_ || end > message_.size()) return -1;
        std::memcpy(message_.data() + (end - textLength), text, textLength);
        textWritten_ += textLength;
        return 0;
    }
    if (!header) return -1;
    // The control block is stored up to its first NUL, with that NUL when
    // the given length counts it; the text as given.
    controlLength_ = control ? static_cast<std::uint32_t>(strnlen(control, controlLength)) : 0;
    // With controlLength 10 and a NUL at index 6, the stored length becomes 7. With no NUL in the
    // 10 bytes, it stays 10.
    if (controlLength_ < controlLength) ++controlLength_;
    std::uint64_t total = std::max(totalTextLength, textLength);
    std::uint64_t size = MESSAGE_HEADER_SIZE + std::uint64_t(controlLength_) + total;
    // The whole message must fit in 31 bits; a larger total is refused before anything is
    // allocated.
    if (size > 0x7FFFFFFF) return -1;
    message_.assign(MESSAGE_HEADER_SIZE, '\0');
    message_.reserve(static_cast<std::size_t>(size));
    encodeMessageHeader(*header, reinterpret_cast<unsigned char*>(message_.data()));
    message_.append(control ? control : "", controlLength_);
    message_.append(text ? text : "", textLength);
    // Padding with NULs up to the total text length leaves the room that later appends fill in
    // place.
    message_.resize(static_cast<std::size_t>(size), '\0');
    textWritten_ = textLength;
    written_ = true;
    return 0;
}

int SquishMessage::rewriteHeader(const MessageHeader& header) {
    unsigned char bytes[MESSAGE_HEADER_SIZE];
    encodeMessageHeader(header, bytes);
    if (!base_->beginChange()) return -1;
    // number_ is one-based, so number_ - 1 is the position passed as a hint. The base looks the
    // message up by id when that record no longer holds it.
    bool ok = base_->rewriteHeader(number_ - 1, record_.messageId, bytes, indexHash(header));
    base_->endChange();
    return ok ? 0 : -1;
}

int SquishMessage::closeMessage() {
    if (closed_) return 0;
    closed_ = true;
    // Only a created message has anything to add; closing an opened one just marks it closed.
    if (mode_ != OPEN_CREATE) return 0;
    bool ok = true;
    if (written_) {
        MessageHeader header;
        decodeMessageHeader(reinterpret_cast<const unsigned char*>(message_.data()), header);
        if (cursor_->batching) {
            // The buffer moves into the base's queue and is written with the batch's commit, so
            // this close returns 0 before anything reaches the files.
            base_->queueMessage(std::move(message_), controlLength_, indexHash(header), cursor_.get());
            message_.clear();
            return 0;
        }
        ok = base_->beginChange();
        if (ok) {
            ok = base_->addMessage(message_, controlLength_, indexHash(header), cursor_.get());
            base_->endChange();
        }
    }
    message_.clear();
    SquishBase::serviceAll();
    return ok ? 0 : -1;
}

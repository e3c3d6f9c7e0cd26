/*
 * Turns the area-handle calls into calls on a SquishBase shared by every handle open on the same
 * base. openSquishArea opens or finds the base and wraps it in a handle whose own cursor stays
 * attached to the base until the handle closes. Callers use 1-based message numbers; they become
 * the base's 0-based positions, and highestMessage leaves out the messages this cursor hides.
 * Creating room and deleting run between beginChange and endChange so the lock is held across
 * them, and serviceAll runs first to apply what is due in every open base.
 */
#include "squish_area.h"

#include "byte_order.h"
#include "file_path.h"
#include "squish_message.h"

std::unique_ptr<AreaHandle> openSquishArea(const IString& path, int mode) {
    if (path.isEmpty()) return nullptr;
    auto base = SquishBase::open(nativePath(path), mode == AREA_CREATE);
    if (!base) return nullptr;
    return std::make_unique<SquishAreaHandle>(std::move(base));
}

SquishAreaHandle::SquishAreaHandle(std::shared_ptr<SquishBase> base)
    : base_(std::move(base)), cursor_(std::make_shared<SquishCursor>()) {
    base_->attach(cursor_.get());
}

SquishAreaHandle::~SquishAreaHandle() { closeMessageArea(); }

int SquishAreaHandle::closeMessageArea() {
    if (!base_) return 0;
    // An open batch is committed before detaching so its queued messages and deletions are
    // written; its failure makes the close fail even when detaching succeeds.
    bool committed = !cursor_->batching || commitBatch() == 0;
    bool ok = base_->detach(cursor_.get()) && !cursor_->failed && committed;
    base_.reset();
    SquishBase::serviceAll();
    return ok ? 0 : -1;
}

std::uint32_t SquishAreaHandle::highestMessage() {
    if (!base_) return 0;
    std::uint32_t count = base_->messageCount();
    // hidden can exceed the count once other handles' deletions shrink it; the min keeps the
    // result at 0 (count 3, hidden 5) instead of wrapping around.
    return count - std::min(cursor_->hidden, count);
}

std::unique_ptr<MessageHandle> SquishAreaHandle::openMessage(int mode, std::int64_t number) {
    if (!base_) return nullptr;
    SquishBase::serviceAll();
    if (mode == OPEN_CREATE) {
        if (number != 0 || !base_->beginChange()) return nullptr;
        // Room is made for one message after those that open batches queued but have not written;
        // this may delete the oldest messages to stay below the base's maximum.
        bool room = base_->prepareForNewMessage(base_->queuedCount());
        // The number is taken while the change is still held; the message itself is written only
        // later, when the returned handle is saved.
        std::uint32_t number = base_->messageCount() + 1;
        base_->endChange();
        if (!room) return nullptr;
        cursor_->current = number;
        return std::make_unique<SquishMessage>(base_, cursor_);
    }
    if (mode != OPEN_READ && mode != OPEN_UPDATE) return nullptr;
    std::uint32_t highest = highestMessage();
    if (number == MESSAGE_NEXT) {
        // Messages that cannot be read (being written, broken) are passed over.
        for (std::uint32_t next = cursor_->current + 1; next != 0 && next <= highest; ++next) {
            if (auto message = openExisting(mode, next)) {
                cursor_->current = next;
                return message;
            }
        }
        return nullptr;
    }
    if (number <= 0 || number > highest) return nullptr;
    auto message = openExisting(mode, static_cast<std::uint32_t>(number));
    if (message) cursor_->current = static_cast<std::uint32_t>(number);
    return message;
}

std::unique_ptr<MessageHandle> SquishAreaHandle::openExisting(int mode, std::uint32_t number) {
    SquishIndexRecord record;
    if (!base_->recordAt(number - 1, record)) return nullptr;
    // At most two looks: the record as first read, then the record read again from the file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SquishFrameHeader frame;
        const unsigned char* bytes = nullptr;
        if (record.offset != 0 && base_->loadFrame(record.offset, frame))
            bytes = base_->data().view(std::uint64_t(record.offset) + SQUISH_FRAME_HEADER_SIZE, MESSAGE_HEADER_SIZE);
        // Older writers leave the id out of the header; then the index is trusted.
        if (bytes && (!(decodeUInt32(bytes + message_offset::ATTRIBUTES) & ATTR_UID_PRESENT) ||
                      decodeUInt32(bytes + message_offset::MESSAGE_ID) == record.messageId))
            return std::make_unique<SquishMessage>(base_, mode, number, record, frame);
        // The index may have changed since it was read: look at it once
        // more. A frame that holds another message's id is not this
        // record's message (a record torn by a write cut off): passed over.
        SquishIndexRecord fresh;
        // Nothing is returned on the second pass, when the fresh read fails, or when the fresh
        // record is the same one, since reading it again would only repeat the mismatch.
        if (attempt == 1 || !base_->freshRecordAt(number - 1, fresh) ||
            (fresh.offset == record.offset && fresh.messageId == record.messageId))
            return nullptr;
        record = fresh;
    }
    return nullptr;
}

int SquishAreaHandle::deleteMessage(std::uint32_t number) {
    if (!base_) return -1;
    SquishBase::serviceAll();
    if (number == 0 || number > highestMessage() || !base_->beginChange()) return -1;
    bool ok = base_->deleteMessage(number - 1, cursor_.get());
    base_->endChange();
    return ok ? 0 : -1;
}

std::uint32_t SquishAreaHandle::messageNumberOfId(std::uint32_t id, int mode) {
    if (!base_) return 0;
    // The search starts at the current message's 0-based position, or at 0 when there is no
    // current message.
    std::uint32_t near = cursor_->current > 0 ? cursor_->current - 1 : 0;
    std::int64_t position = base_->positionOfId(id, mode == ID_LASTREAD, near);
    return position < 0 ? 0 : static_cast<std::uint32_t>(position + 1);
}

int SquishAreaHandle::beginBatch() {
    if (!base_ || cursor_->batching) return -1;
    base_->beginBatch(cursor_.get());
    return 0;
}

int SquishAreaHandle::commitBatch() {
    if (!base_ || !cursor_->batching) return -1;
    return base_->commitBatch(cursor_.get()) ? 0 : -1;
}

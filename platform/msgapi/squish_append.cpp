// Placing and writing new messages of a Squish base: into the last free frame
// when it fits and is surely free, else at the end of the frames, several
// messages together in one write of each kind.
#include "squish_base.h"

#include "byte_order.h"
#include "msgapi.h"
#include "squish_free_chain.h"

#include <algorithm>

bool SquishBase::prepareForNewMessage(std::uint32_t pending) {
    if (header_.maxMessages != 0) {
        while (messageCount() + pending >= header_.maxMessages && messageCount() > header_.skipMessages)
            if (!deleteMessage(header_.skipMessages, nullptr)) break;
    }
    // The new record goes after every record on disk, the deleted ones included.
    if (diskCount_ + pending >= SQUISH_MAX_MESSAGES && !deletions_.empty() && !applyDeletions(true)) {
        reportFailure();
        return false;
    }
    std::uint64_t id = std::uint64_t(header_.nextId) + pending;
    return diskCount_ + pending < SQUISH_MAX_MESSAGES && header_.nextId != 0 && id < SQUISH_BLANK_ID;
}

bool SquishBase::addMessage(std::string& message, std::uint32_t controlLength, std::uint32_t hash, SquishCursor* by) {
    std::vector<QueuedMessage> one;
    one.push_back({std::move(message), controlLength, hash, by});
    return addMessages(one);
}

bool SquishBase::addMessages(std::vector<QueuedMessage>& messages) {
    if (!locked_ || !framesEndInFile()) return false;
    for (std::size_t first = 0; first < messages.size();) {
        // A free frame that fits takes one message; the messages that follow
        // and fit none go at the end together.
        std::uint32_t frameLength = 0;
        std::uint32_t reused = reusableFrame(messages[first], frameLength);
        std::size_t end = first + 1;
        while (reused == 0 && end < messages.size() && reusableFrame(messages[end], frameLength) == 0) ++end;
        bool ok = true;
        for (std::size_t i = first; i < end && ok; ++i)
            ok = messages[i].bytes.size() >= MESSAGE_HEADER_SIZE &&
                 prepareForNewMessage(static_cast<std::uint32_t>(i - first));
        std::uint32_t countBefore = messageCount();
        std::vector<SquishIndexRecord> records;
        for (std::size_t i = first; i < end && ok; ++i)
            records.push_back({0, stampId(messages[i].bytes, static_cast<std::uint32_t>(i - first)), messages[i].hash});
        if (ok && reused != 0) {
            SquishFreeChain freeChain(frames_);
            ok = freeChain.takeLast() && writeIntoFreeFrame(reused, frameLength, messages[first].bytes,
                                                            messages[first].controlLength, records.front());
        } else if (ok) {
            ok = appendAtEnd(messages, first, end, records);
        }
        if (!ok) {
            reloadAfterFailure();
            return false;
        }
        for (std::size_t i = first; i < end; ++i)
            noteAdded(countBefore + static_cast<std::uint32_t>(i - first), messages[i].by);
        first = end;
    }
    return true;
}

std::uint32_t SquishBase::reusableFrame(const QueuedMessage& message, std::uint32_t& frameLength) {
    if (header_.freeFrame == 0) return 0;
    const std::vector<std::uint32_t>* indexed = indexedFrames();
    if (!indexed) return 0;
    SquishFreeChain freeChain(frames_);
    return freeChain.reusableLast(static_cast<std::uint32_t>(message.bytes.size()), *indexed, frameLength);
}

std::uint32_t SquishBase::stampId(std::string& message, std::uint32_t offsetInQueue) {
    std::uint32_t id = header_.nextId + offsetInQueue;
    auto* bytes = reinterpret_cast<unsigned char*>(message.data());
    encodeUInt32(bytes + message_offset::ATTRIBUTES,
                 decodeUInt32(bytes + message_offset::ATTRIBUTES) | ATTR_UID_PRESENT);
    encodeUInt32(bytes + message_offset::MESSAGE_ID, id);
    return id;
}

void SquishBase::noteAdded(std::uint32_t countBefore, SquishCursor* by) {
    for (SquishCursor* cursor : cursors_)
        if (cursor != by) ++cursor->hidden;
    if (by) by->current = countBefore + 1;
}

bool SquishBase::previousFrame(std::uint32_t& offset, SquishFrameHeader& frame) {
    offset = lastIndexedFrame();
    if (offset == 0) return true;
    if (!frames_.read(offset, frame) || frame.type != FRAME_NORMAL) {
        offset = 0;
        return true;
    }
    // Its link is written into its header: never when that lies in another message.
    return !overlapsOtherMessage(offset, frame);
}

bool SquishBase::appendAtEnd(std::vector<QueuedMessage>& messages, std::size_t first, std::size_t end,
                             std::vector<SquishIndexRecord>& records) {
    std::uint32_t previous;
    SquishFrameHeader before;
    if (!previousFrame(previous, before)) return false;
    std::uint64_t total = 0;
    for (std::size_t i = first; i < end; ++i) total += SQUISH_FRAME_HEADER_SIZE + messages[i].bytes.size();
    std::uint32_t start = header_.endFrame;
    if (start + total > 0xFFFFFFFFull || !messagesEndBefore(start, total)) return false;

    // The frames first, linked among themselves: nothing points at them yet.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(total));
    std::uint32_t at = start;
    std::uint32_t prev = previous;
    for (std::size_t i = first; i < end; ++i) {
        auto length = static_cast<std::uint32_t>(messages[i].bytes.size());
        SquishFrameHeader frame;
        frame.prev = prev;
        frame.next = i + 1 < end ? at + static_cast<std::uint32_t>(SQUISH_FRAME_HEADER_SIZE) + length : 0;
        frame.frameLength = length;
        frame.messageLength = length;
        frame.controlLength = messages[i].controlLength;
        unsigned char header[SQUISH_FRAME_HEADER_SIZE];
        encodeSquishFrameHeader(frame, header);
        bytes.append(reinterpret_cast<const char*>(header), sizeof header);
        bytes += messages[i].bytes;
        records[i - first].offset = at;
        prev = at;
        at += static_cast<std::uint32_t>(SQUISH_FRAME_HEADER_SIZE) + length;
    }
    if (!data_.write(start, bytes.data(), bytes.size())) return false;
    std::string().swap(bytes);
    // Then the link to them from the last message, their index records past
    // the count, and the header that counts them.
    if (previous != 0) {
        before.next = start;
        if (!frames_.write(previous, before)) return false;
    }
    std::string encoded = encodeIndexRecords(records.data(), records.size());
    if (!index_.write(std::uint64_t(diskCount_) * SQUISH_INDEX_RECORD_SIZE, encoded.data(), encoded.size()))
        return false;
    header_.lastFrame = prev;
    if (previous == 0) header_.beginFrame = start;
    header_.nextId += static_cast<std::uint32_t>(records.size());
    header_.endFrame = at;
    diskCount_ += static_cast<std::uint32_t>(records.size());
    if (indexedValid_)
        for (const SquishIndexRecord& record : records) indexed_.push_back(record.offset);
    ++generation_;
    unsyncedMessages_ = true;
    return writeHeader();
}

bool SquishBase::writeIntoFreeFrame(std::uint32_t offset, std::uint32_t frameLength, const std::string& message,
                                    std::uint32_t controlLength, const SquishIndexRecord& record) {
    // The frame, out of the free chain already; then the link to it from the
    // last message; then its index record past the count; then the header
    // that counts it. Cut off anywhere in between, the base reads as before.
    std::uint32_t previous;
    SquishFrameHeader before;
    if (!previousFrame(previous, before)) return false;
    SquishFrameHeader frame;
    frame.prev = previous;
    frame.frameLength = frameLength;
    frame.messageLength = static_cast<std::uint32_t>(message.size());
    frame.controlLength = controlLength;
    std::string bytes(SQUISH_FRAME_HEADER_SIZE, '\0');
    encodeSquishFrameHeader(frame, reinterpret_cast<unsigned char*>(bytes.data()));
    bytes += message;
    if (!data_.write(offset, bytes.data(), bytes.size())) return false;
    if (previous != 0) {
        before.next = offset;
        if (!frames_.write(previous, before)) return false;
    }
    SquishIndexRecord placed = record;
    placed.offset = offset;
    unsigned char indexBytes[SQUISH_INDEX_RECORD_SIZE];
    encodeSquishIndexRecord(placed, indexBytes);
    if (!index_.write(std::uint64_t(diskCount_) * SQUISH_INDEX_RECORD_SIZE, indexBytes, sizeof indexBytes))
        return false;
    header_.lastFrame = offset;
    if (previous == 0) header_.beginFrame = offset;
    ++header_.nextId;
    ++diskCount_;
    ++generation_;
    unsyncedMessages_ = true;
    if (indexedValid_) indexed_.insert(std::upper_bound(indexed_.begin(), indexed_.end(), offset), offset);
    return writeHeader();
}

bool SquishBase::messagesEndBefore(std::uint32_t offset, std::uint64_t length) {
    const std::vector<std::uint32_t>* indexed = indexedFrames();
    if (!indexed) return false;
    // No indexed frame starts where the new frames go.
    auto above = std::lower_bound(indexed->begin(), indexed->end(), offset);
    if (above != indexed->end() && *above < offset + length) return false;
    if (above == indexed->begin()) return true;
    // The frame below, as a reader finds it, even when its header crosses the
    // base header's end of frames: where no frame is, no message is harmed.
    std::uint32_t below = *std::prev(above);
    const unsigned char* bytes = data_.view(below, SQUISH_FRAME_HEADER_SIZE);
    if (!bytes) return true;
    SquishFrameHeader frame;
    decodeSquishFrameHeader(bytes, frame);
    if (frame.id != SQUISH_FRAME_ID) return true;
    std::uint64_t extent = std::max(frame.frameLength, frame.messageLength);
    return std::uint64_t(below) + SQUISH_FRAME_HEADER_SIZE + extent <= offset;
}

bool SquishBase::overlapsOtherMessage(std::uint32_t offset, const SquishFrameHeader& frame) {
    const std::vector<std::uint32_t>* indexed = indexedFrames();
    if (!indexed) return true;
    auto at = std::lower_bound(indexed->begin(), indexed->end(), offset);
    auto above = std::upper_bound(at, indexed->end(), offset);
    if (above != indexed->end() && *above < std::uint64_t(offset) + SQUISH_FRAME_HEADER_SIZE + frame.frameLength)
        return true;
    if (at == indexed->begin()) return false;
    std::uint32_t belowAt = *std::prev(at);
    SquishFrameHeader below;
    return !frames_.read(belowAt, below) ||
           std::uint64_t(belowAt) + SQUISH_FRAME_HEADER_SIZE + below.frameLength > offset;
}

std::uint32_t SquishBase::lastIndexedFrame() {
    // The index, not the header, names the last message: after a change cut
    // off, the header may still name a frame the index left.
    // Tombstones at its end name no frame.
    SquishIndexRecord record;
    std::int64_t last = deletions_.lastRecordBelow(diskCount_);
    if (last < 0) return 0;
    return cache_.record(index_, static_cast<std::uint32_t>(last), diskCount_, generation_, true, record)
               ? record.offset
               : header_.lastFrame;
}

bool SquishBase::framesEndInFile() {
    // A base whose frames end past its file is broken: nothing is added to it.
    return header_.endFrame <= data_.size() || (data_.refreshSize() && header_.endFrame <= data_.size());
}

const std::vector<std::uint32_t>* SquishBase::indexedFrames() {
    if (indexedValid_) {
        if (!unindexed_.empty()) foldUnindexed();
        return &indexed_;
    }
    std::vector<std::uint32_t> offsets;
    offsets.reserve(diskCount_);
    std::vector<SquishIndexRecord> records;
    for (std::uint32_t first = 0; first < diskCount_; first += INDEX_RECORDS_PER_PASS) {
        if (!readIndexRecords(index_, first, std::min(INDEX_RECORDS_PER_PASS, diskCount_ - first), records))
            return nullptr;
        for (const SquishIndexRecord& record : records)
            if (record.offset != 0) offsets.push_back(record.offset);
    }
    std::sort(offsets.begin(), offsets.end());
    indexed_ = std::move(offsets);
    unindexed_.clear();
    indexedValid_ = true;
    return &indexed_;
}

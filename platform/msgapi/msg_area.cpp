/*
 * Implements *.MSG areas as an AreaHandle over a MsgAreaState held by shared_ptr and handed to
 * each MsgMessage it creates. The current number, the known numbers and the queued deletions live
 * in that one state. Numbers come from a single directory scan, which is then kept in step as
 * messages open, are deleted, or come back after a failed delete. Deletions happen at once outside
 * a batch and are queued inside one. Either way, makeNewMessagesDurable must succeed before any
 * file is removed.
 */
#include "msg_area.h"

#include "api_state.h"
#include "msg_area_state.h"
#include "msg_message.h"
#include "msg_reader.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <sys/stat.h>

namespace {

// True when 1.msg holds a tosser's high-water mark, which is no message.
bool holdsHighWaterMark(const MsgDirectory& directory) {
    // A file that is missing, too large, unreadable or unparsable counts as no mark.
    Descriptor file = directory.openFile(1, false);
    std::string bytes;
    MsgContent content;
    return file.isOpen() && readWholeFile(file, LARGEST_MESSAGE, bytes) && readMsgFile(bytes, 0, content) &&
           isHighWaterDummy(content.header);
}

class MsgArea : public AreaHandle {
public:
    explicit MsgArea(std::unique_ptr<MsgDirectory> directory) : state_(std::make_shared<MsgAreaState>()) {
        state_->directory = std::move(directory);
    }
    // Closing in the destructor commits any pending batch, so queued deletions still run when the
    // handle simply goes out of scope.
    ~MsgArea() override { closeMessageArea(); }

    int closeMessageArea() override {
        if (!state_) return -1;
        int committed = state_->batching ? commitBatch() : 0;
        // After the reset, every method of this handle sees a null state_ and returns its failure
        // value.
        state_.reset();
        return committed;
    }

    std::unique_ptr<MessageHandle> openMessage(int mode, std::int64_t number) override {
        if (!state_) return nullptr;
        if (mode == OPEN_CREATE) return number == 0 ? std::make_unique<MsgMessage>(state_) : nullptr;
        if (mode != OPEN_READ && mode != OPEN_UPDATE) return nullptr;
        if (number == MESSAGE_NEXT) return openFollowing(mode);
        // Numbers outside 1..UINT32_MAX open nothing; this includes negatives other than
        // MESSAGE_NEXT.
        if (number <= 0 || number > std::numeric_limits<std::uint32_t>::max()) return nullptr;
        return openNumber(mode, static_cast<std::uint32_t>(number));
    }

    int deleteMessage(std::uint32_t number) override {
        if (!state_ || number == 0 || state_->deletionQueued(number)) return -1;
        // A 1.msg that holds a high-water mark is never deleted, because it is not a message.
        if (number == 1 && holdsHighWaterMark(*state_->directory)) return -1;
        if (state_->batching) {
            if (!state_->directory->openFile(number, false).isOpen()) return -1;
            // The count is taken at the first queued deletion. If it has changed by commitBatch,
            // the whole batch of deletions is refused.
            if (state_->queuedDeletions.empty()) state_->failuresBeforeDeletions = newMessageFailures();
            state_->queuedDeletions.push_back(number);
        } else if (!::makeNewMessagesDurable() || !state_->directory->removeFile(number)) {
            return -1;
        }
        // Only a scanned view needs updating; an unscanned one will read the directory fresh.
        if (state_->scanned) state_->numbers.erase(number);
        return 0;
    }

    int beginBatch() override {
        if (!state_ || state_->batching) return -1;
        state_->batching = true;
        return 0;
    }

    int commitBatch() override {
        if (!state_ || !state_->batching) return -1;
        state_->batching = false;
        // The list is moved out before anything can fail. A failure below therefore drops the
        // deletions instead of leaving them queued for a retry.
        std::vector<std::uint32_t> deletions = std::move(state_->queuedDeletions);
        state_->queuedDeletions.clear();
        // The deleted messages' copies first, durable; when that fails the
        // messages stay.
        if (!::makeNewMessagesDurable() ||
            (!deletions.empty() && newMessageFailures() != state_->failuresBeforeDeletions)) {
            // The files are still present, so their numbers go back into the view.
            if (state_->scanned) state_->numbers.insert(deletions.begin(), deletions.end());
            return -1;
        }
        bool ok = true;
        for (std::uint32_t number : deletions) {
            if (state_->directory->removeFile(number)) continue;
            // Still there: the view shows it again.
            ok = false;
            if (state_->scanned) state_->numbers.insert(number);
        }
        // One file-system sync makes the removals durable. A failed sync fails the commit even
        // when every unlink worked.
        if (!deletions.empty()) ok = state_->directory->sync() && ok;
        return ok ? 0 : -1;
    }

    std::uint32_t messageNumberOfId(std::uint32_t id, int mode) override {
        if (!state_ || id == 0) return 0;
        const std::set<std::uint32_t>& numbers = state_->presentNumbers();
        // Finds the largest present number not above `id`. With 3, 7 and 9 present, id 8 gives 7
        // in ID_LASTREAD mode and 0 otherwise, while id 7 gives 7 in either mode.
        auto above = numbers.upper_bound(id);
        if (above == numbers.begin()) return 0;
        std::uint32_t found = *std::prev(above);
        return (mode == ID_LASTREAD || found == id) ? found : 0;
    }

    std::uint32_t currentMessage() override { return state_ ? state_->current : 0; }
    void setCurrentMessage(std::uint32_t number) override {
        if (state_) state_->current = number;
    }
    std::uint32_t highestMessage() override { return state_ ? state_->highest() : 0; }

private:
    // The message file `number` read whole (or, when it is too large, not
    // read at all); empty when it is missing or broken.
    std::unique_ptr<MessageHandle> openNumber(int mode, std::uint32_t number) {
        Descriptor file = state_->directory->openFile(number, mode == OPEN_UPDATE);
        // A number waiting in the batch already counts as gone, even though its file still exists.
        if (state_->deletionQueued(number) || !file.isOpen()) return nullptr;
        struct stat status;
        if (::fstat(file.get(), &status) != 0) return nullptr;
        // Files above LARGEST_MESSAGE are handed to MsgMessage::tooLarge without their bytes being
        // read.
        if (static_cast<std::uint64_t>(status.st_size) > LARGEST_MESSAGE)
            return opened(number, MsgMessage::tooLarge(state_, number));
        MsgContent content;
        std::string bytes;
        if (!readWholeFile(file, LARGEST_MESSAGE, bytes) || !readMsgFile(bytes, messageApiDefaultZone(), content) ||
            (number == 1 && isHighWaterDummy(content.header)))
            return nullptr;
        // Only an update handle keeps the descriptor; a read handle drops it here.
        if (mode == OPEN_READ) file = Descriptor();
        return opened(number, std::make_unique<MsgMessage>(state_, mode, number, std::move(content), std::move(file)));
    }

    // `message`, message `number`, is the current one now.
    std::unique_ptr<MessageHandle> opened(std::uint32_t number, std::unique_ptr<MessageHandle> message) {
        // A number reached outside the scan, such as a file made since the scan, joins the view.
        if (state_->scanned) state_->numbers.insert(number);
        state_->current = number;
        return message;
    }

    // The first message above the current number that opens; files that
    // vanished or are broken are passed over.
    std::unique_ptr<MessageHandle> openFollowing(int mode) {
        const std::set<std::uint32_t>& numbers = state_->presentNumbers();
        // Works upward from just above current. For example, with current 5 and 3, 6 and 8
        // present, it tries 6 and then 8. Current moves only when an open succeeds.
        for (auto next = numbers.upper_bound(state_->current); next != numbers.end();) {
            std::uint32_t number = *next++;
            if (std::unique_ptr<MessageHandle> message = openNumber(mode, number)) return message;
        }
        return nullptr;
    }

    std::shared_ptr<MsgAreaState> state_;
};

}  // namespace

const std::set<std::uint32_t>& MsgAreaState::presentNumbers() {
    if (!scanned) {
        std::vector<std::uint32_t> found = directory->scanNumbers();
        numbers.insert(found.begin(), found.end());
        // The scan lists 1.msg like any other file, so a high-water mark there is taken out of the
        // set here, once.
        if (numbers.count(1) != 0 && holdsHighWaterMark(*directory)) numbers.erase(1);
        scanned = true;
    }
    return numbers;
}

bool MsgAreaState::makeNewMessagesDurable() {
    // If nothing was stored since the last sync, no call is made. A failed sync leaves `unsynced`
    // set, so the next call tries again.
    if (!unsynced) return true;
    unsynced = !directory->sync();
    return !unsynced;
}

bool MsgAreaState::deletionQueued(std::uint32_t number) const {
    return std::find(queuedDeletions.begin(), queuedDeletions.end(), number) != queuedDeletions.end();
}

std::uint32_t MsgAreaState::highest() {
    const std::set<std::uint32_t>& present = presentNumbers();
    return present.empty() ? 0 : *present.rbegin();
}

std::uint32_t MsgAreaState::firstFreeNumber() {
    std::uint32_t known = scanned ? highest() : directory->highestNumber();
    // The result is at least 2, so number 1 is never handed out: an empty directory gives 2, and
    // highest 9 gives 10. Before a scan, the directory's cached highest is used instead of a full
    // listing.
    return std::max<std::uint32_t>(known, 1) + 1;
}

std::unique_ptr<AreaHandle> openMsgArea(const IString& path, int mode) {
    // Only AREA_CREATE may make the directory; any other mode needs it to exist already.
    std::unique_ptr<MsgDirectory> directory = MsgDirectory::open(path, mode == AREA_CREATE);
    if (!directory) return nullptr;
    return std::make_unique<MsgArea>(std::move(directory));
}

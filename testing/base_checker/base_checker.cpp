#include "base_checker.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

constexpr std::uint32_t BASE_HEADER_SIZE = 256;
constexpr std::uint32_t FRAME_HEADER_SIZE = 28;
constexpr std::uint32_t FRAME_ID = 0xAFAE4453;
constexpr std::uint32_t MESSAGE_HEADER_SIZE = 238;
constexpr std::uint32_t MESSAGE_ID_AT = 214;
constexpr std::uint32_t ATTR_ID_PRESENT = 0x20000;
constexpr std::uint32_t INDEX_RECORD_SIZE = 12;
constexpr std::uint16_t FRAME_NORMAL = 0;
constexpr std::uint16_t FRAME_FREE = 1;
constexpr std::uint32_t MSG_HEADER_SIZE = 190;

std::string fileBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t word16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

std::uint32_t word32(const std::string& bytes, std::size_t at) {
    return word16(bytes, at) | word16(bytes, at + 2) << 16;
}

// A fixed text field up to its NUL.
std::string fieldText(const std::string& bytes, std::size_t at, std::size_t size) {
    std::string field = bytes.substr(at, size);
    return field.substr(0, field.find('\0'));
}

std::string upToNul(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

// The name hash that the index keeps for a "to" name.
std::uint32_t nameHash(const std::string& name) {
    std::uint32_t h = 0;
    for (unsigned char c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        h = (h << 4) + c;
        std::uint32_t g = h & 0xF0000000u;
        if (g != 0) h |= g | (g >> 24);
    }
    return h & 0x7FFFFFFFu;
}

struct FrameHeader {
    std::uint32_t next;
    std::uint32_t prev;
    std::uint32_t frameLength;
    std::uint32_t messageLength;
    std::uint32_t controlLength;
    std::uint16_t type;
};

class SquishChecker {
public:
    explicit SquishChecker(const std::string& path)
        : data_(fileBytes(path + ".sqd")), index_(fileBytes(path + ".sqi")) {}

    BaseCheck check() {
        if (data_.size() < BASE_HEADER_SIZE) {
            fault("the .sqd is shorter than its header");
            return std::move(result_);
        }
        if (!checkHeader()) return std::move(result_);
        std::vector<std::uint32_t> messageFrames =
            walkChain("message chain", word32(data_, 104), word32(data_, 108), FRAME_NORMAL);
        std::vector<std::uint32_t> freeFrames =
            walkChain("free chain", word32(data_, 112), word32(data_, 116), FRAME_FREE);
        checkDisjoint(messageFrames, freeFrames);
        checkChainEnd("message chain", messageFrames, freeFrames, FRAME_NORMAL);
        checkChainEnd("free chain", freeFrames, messageFrames, FRAME_FREE);
        checkIndex(messageFrames);
        if (messageFrames.size() + tombstones_ < numMessages_)
            fault("the header counts " + std::to_string(numMessages_ - tombstones_) +
                  " messages, the message chain holds " + std::to_string(messageFrames.size()));
        checkBackLinks(messageFrames, freeFrames);
        result_.unindexedFrames = messageFrames.size() - result_.messages.size();
        return std::move(result_);
    }

private:
    void fault(const std::string& text) { result_.faults.push_back("Squish: " + text); }

    bool checkHeader() {
        numMessages_ = word32(data_, 4);
        uid_ = word32(data_, 20);
        endFrame_ = word32(data_, 120);
        std::size_t faults = result_.faults.size();
        if (word16(data_, 0) != BASE_HEADER_SIZE) fault("header length is not 256");
        if (word16(data_, 130) != FRAME_HEADER_SIZE) fault("frame header size is not 28");
        if (word32(data_, 8) != numMessages_) fault("high_msg differs from num_msg");
        if (numMessages_ > uid_ + std::uint64_t(1)) fault("num_msg above uid + 1");
        if (endFrame_ < BASE_HEADER_SIZE) fault("end_frame inside the header");
        if (endFrame_ > data_.size()) fault("end_frame past the end of the file");
        for (std::size_t at : {104, 108, 112, 116})
            if (word32(data_, at) > endFrame_) fault("a chain end lies past end_frame");
        return result_.faults.size() == faults;
    }

    bool readFrame(std::uint32_t offset, FrameHeader& frame, const std::string& where) {
        if (offset < BASE_HEADER_SIZE || std::uint64_t(offset) + FRAME_HEADER_SIZE > endFrame_) {
            fault(where + ": frame " + std::to_string(offset) + " outside the frames");
            return false;
        }
        if (word32(data_, offset) != FRAME_ID) {
            fault(where + ": frame " + std::to_string(offset) + " has no frame id");
            return false;
        }
        frame = {word32(data_, offset + 4),  word32(data_, offset + 8),
                 word32(data_, offset + 12), word32(data_, offset + 16),
                 word32(data_, offset + 20), static_cast<std::uint16_t>(word16(data_, offset + 24))};
        if (std::uint64_t(offset) + FRAME_HEADER_SIZE + frame.frameLength > endFrame_) {
            fault(where + ": frame " + std::to_string(offset) + " runs past end_frame");
            return false;
        }
        return true;
    }

    // Walks a chain from `first` to `last` by the next links; each frame's
    // back link and type are checked. The frames in chain order.
    std::vector<std::uint32_t> walkChain(const std::string& name, std::uint32_t first, std::uint32_t last,
                                         std::uint16_t type) {
        std::vector<std::uint32_t> frames;
        if (first == 0 || last == 0) {
            if (first != last) fault(name + ": one end is 0, the other not");
            return frames;
        }
        std::set<std::uint32_t> seen;
        std::uint32_t previous = 0;
        for (std::uint32_t offset = first;;) {
            if (!seen.insert(offset).second) {
                fault(name + ": cycle at " + std::to_string(offset));
                return frames;
            }
            FrameHeader frame;
            if (!readFrame(offset, frame, name)) return frames;
            frames.push_back(offset);
            if (frame.type != type)
                fault(name + ": frame " + std::to_string(offset) + " has type " + std::to_string(frame.type));
            if (frame.prev != previous) staleBackLinks_.push_back({name, offset, frame.prev});
            if (type == FRAME_NORMAL) readMessageFrame(offset, frame);
            if (offset == last) return frames;
            if (frame.next == 0) {
                fault(name + ": ends before its last frame " + std::to_string(last));
                return frames;
            }
            previous = offset;
            offset = frame.next;
        }
    }

    void readMessageFrame(std::uint32_t offset, const FrameHeader& frame) {
        std::string where = "message frame " + std::to_string(offset);
        if (frame.messageLength > frame.frameLength) fault(where + ": message longer than its frame");
        if (frame.messageLength < MESSAGE_HEADER_SIZE + std::uint64_t(frame.controlLength)) {
            fault(where + ": message shorter than header and control lines");
            return;
        }
        std::size_t header = offset + FRAME_HEADER_SIZE;
        CheckedMessage message;
        message.attributes = word32(data_, header);
        headerIds_[offset] = word32(data_, header + MESSAGE_ID_AT);
        message.fromName = fieldText(data_, header + 4, 36);
        message.toName = fieldText(data_, header + 40, 36);
        message.subject = fieldText(data_, header + 76, 72);
        message.storedControl = data_.substr(header + MESSAGE_HEADER_SIZE, frame.controlLength);
        message.control = upToNul(message.storedControl);
        message.storedText = data_.substr(header + MESSAGE_HEADER_SIZE + frame.controlLength,
                                          frame.messageLength - MESSAGE_HEADER_SIZE - frame.controlLength);
        message.text = upToNul(message.storedText);
        messagesByFrame_[offset] = message;
    }

    void checkDisjoint(const std::vector<std::uint32_t>& messageFrames, const std::vector<std::uint32_t>& freeFrames) {
        for (const std::vector<std::uint32_t>* chain : {&messageFrames, &freeFrames})
            for (std::uint32_t offset : *chain) {
                if (extents_.count(offset)) fault("frame " + std::to_string(offset) + " is in both chains");
                extents_[offset] = offset + FRAME_HEADER_SIZE + word32(data_, offset + 12);
            }
        std::uint32_t end = 0;
        for (const auto& [offset, frameEnd] : extents_) {
            if (offset < end) fault("frame " + std::to_string(offset) + " overlaps the frame before it");
            end = std::max(end, frameEnd);
        }
    }

    // A back link that misses the frame before, as a change of the links
    // leaves it half done, must not lead into live or freed frames: it may
    // point to a frame that neither chain holds and that is no free frame
    // (one just unlinked, not yet freed), or be 0 when no frame before it in
    // the chain holds an indexed message.
    void checkBackLinks(const std::vector<std::uint32_t>& messageFrames, const std::vector<std::uint32_t>& freeFrames) {
        for (const StaleBackLink& link : staleBackLinks_) {
            bool harmless;
            if (link.target == 0) {
                auto at = std::find(messageFrames.begin(), messageFrames.end(), link.frame);
                harmless = std::none_of(messageFrames.begin(), at,
                                        [&](std::uint32_t frame) { return referenced_.count(frame) != 0; });
            } else {
                FrameHeader target;
                harmless = !std::count(messageFrames.begin(), messageFrames.end(), link.target) &&
                           !std::count(freeFrames.begin(), freeFrames.end(), link.target) &&
                           readFrame(link.target, target, link.chain) && target.type == FRAME_NORMAL;
            }
            if (!harmless)
                fault(link.chain + ": frame " + std::to_string(link.frame) + " has a wrong back link to " +
                      std::to_string(link.target));
        }
    }

    // The last frame of a chain may link on only to frames that neither
    // chain holds (one being written, or one just taken out): frames of the
    // chain's type, whose links end, that lie over no frame of a chain (and
    // a free one not past end_frame), as a reader that follows the links
    // from the first frame meets them.
    void checkChainEnd(const std::string& name, const std::vector<std::uint32_t>& chain,
                       const std::vector<std::uint32_t>& other, std::uint16_t type) {
        if (chain.empty()) return;
        std::set<std::uint32_t> beyond;
        for (std::uint32_t next = word32(data_, chain.back() + 4); next != 0; next = word32(data_, next + 4)) {
            if (std::count(chain.begin(), chain.end(), next) || std::count(other.begin(), other.end(), next))
                return fault(name + ": its last frame links on into a chain");
            std::string where = name + ": frame " + std::to_string(next) + " beyond its last frame";
            if (!beyond.insert(next).second) return fault(where + " is in a cycle");
            if (next < BASE_HEADER_SIZE || std::uint64_t(next) + FRAME_HEADER_SIZE > data_.size() ||
                word32(data_, next) != FRAME_ID || word16(data_, next + 24) != type)
                return fault(where + " is no frame of its type");
            std::uint64_t end = std::uint64_t(next) + FRAME_HEADER_SIZE + word32(data_, next + 12);
            if (type == FRAME_FREE && end > endFrame_) fault(where + " runs past end_frame");
            if (overlapsAFrame(next, end)) fault(where + " lies over a frame of a chain");
        }
    }

    bool overlapsAFrame(std::uint32_t offset, std::uint64_t end) const {
        auto after = extents_.upper_bound(offset);
        if (after != extents_.end() && after->first < end) return true;
        return after != extents_.begin() && std::prev(after)->second > offset;
    }

    void checkIndex(const std::vector<std::uint32_t>& messageFrames) {
        std::size_t records = index_.size() / INDEX_RECORD_SIZE;
        if (records < numMessages_)
            fault("the index holds " + std::to_string(records) + " records for " + std::to_string(numMessages_) +
                  " messages");
        std::size_t inUse = std::min<std::size_t>(records, numMessages_);
        std::set<std::uint32_t> chainFrames(messageFrames.begin(), messageFrames.end());
        std::uint32_t previousId = 0;
        for (std::size_t i = 0; i < inUse; ++i) {
            std::size_t at = i * INDEX_RECORD_SIZE;
            std::uint32_t offset = word32(index_, at);
            std::uint32_t id = word32(index_, at + 4);
            std::uint32_t hash = word32(index_, at + 8);
            std::string where = "index record " + std::to_string(i + 1);
            // A tombstone: a deleted message's record kept in place until the
            // index is compacted; readers pass over it, its id still ascends.
            if (offset == 0 && hash == 0xFFFFFFFFu && id != 0xFFFFFFFFu) {
                if (id == 0 || id >= uid_) fault(where + ": tombstone id " + std::to_string(id) + " not valid");
                if (id <= previousId) fault(where + ": ids not ascending");
                previousId = id;
                ++tombstones_;
                continue;
            }
            if (offset == 0 && trailingRecordsBlank(i, inUse)) {
                result_.settled = false;
                // Blank records as a compaction writes them: it freed their frames before.
                for (std::size_t j = i; j < inUse; ++j)
                    if (word32(index_, j * INDEX_RECORD_SIZE + 4) == 0xFFFFFFFFu &&
                        word32(index_, j * INDEX_RECORD_SIZE + 8) == 0xFFFFFFFFu)
                        ++tombstones_;
                break;
            }
            if (!chainFrames.count(offset)) {
                fault(where + ": frame " + std::to_string(offset) + " is no message frame");
                continue;
            }
            if (!referenced_.insert(offset).second) fault(where + ": frame referenced twice");
            if (id == 0 || id == 0xFFFFFFFFu || id >= uid_) fault(where + ": id " + std::to_string(id) + " not valid");
            if (id <= previousId) fault(where + ": ids not ascending");
            previousId = id;
            if ((messagesByFrame_[offset].attributes & ATTR_ID_PRESENT) && headerIds_[offset] != id)
                fault(where + ": id " + std::to_string(id) + " differs from the message header's " +
                      std::to_string(headerIds_[offset]));
            // The received bit in the hash may lag behind the message header
            // in the other file: a kill can fall between their two writes.
            CheckedMessage message = messagesByFrame_[offset];
            if ((hash & 0x7FFFFFFFu) != nameHash(message.toName)) fault(where + ": hash does not match the message");
            message.receivedInIndex = (hash & 0x80000000u) != 0;
            result_.messages.push_back(message);
        }
    }

    // Whether records `first` up to `end` all hold no frame: the index was
    // rewritten without them before the header that still counts them.
    bool trailingRecordsBlank(std::size_t first, std::size_t end) const {
        for (std::size_t i = first; i < end; ++i)
            if (word32(index_, i * INDEX_RECORD_SIZE) != 0) return false;
        return true;
    }

    struct StaleBackLink {
        std::string chain;
        std::uint32_t frame;
        std::uint32_t target;
    };

    std::vector<StaleBackLink> staleBackLinks_;
    std::set<std::uint32_t> referenced_;  // frames of the index records in use
    std::string data_;
    std::string index_;
    std::uint32_t numMessages_ = 0;
    // Index records in use that hold no message: tombstones, and the blank
    // records (offset 0, id and hash 0xFFFFFFFF) at the end of an unsettled index.
    std::size_t tombstones_ = 0;
    std::uint32_t uid_ = 0;
    std::uint32_t endFrame_ = 0;
    std::map<std::uint32_t, CheckedMessage> messagesByFrame_;
    std::map<std::uint32_t, std::uint32_t> headerIds_;  // the id a message frame's header holds
    std::map<std::uint32_t, std::uint32_t> extents_;    // offset -> end of every frame of both chains
    BaseCheck result_;
};

// The number N of a file named N.msg; 0 for any other name.
unsigned long messageFileNumber(const std::string& name) {
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".msg") != 0) return 0;
    std::string digits = name.substr(0, name.size() - 4);
    if (digits.empty() || digits[0] == '0' || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return 0;
    return std::stoul(digits);
}

// A file that a writer of the message-base library writes a message into
// before it gets its N.msg name.
bool isTemporaryFile(const std::string& name) {
    return name.size() > 10 && name.rfind(".tulm-", 0) == 0 && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

// A *.MSG file: the 190-byte header, then control lines and text to the end
// of the file (the control lines are the leading run of lines opened by ^A).
bool readMsgFile(const std::string& bytes, CheckedMessage& message, std::string& fault) {
    if (bytes.size() < MSG_HEADER_SIZE) {
        fault = "shorter than its header";
        return false;
    }
    for (auto [at, size] : {std::pair{0, 36}, {36, 36}, {72, 72}, {144, 20}})
        if (bytes.substr(at, size).find('\0') == std::string::npos) {
            fault = "a name, subject or date without its NUL";
            return false;
        }
    message.fromName = fieldText(bytes, 0, 36);
    message.toName = fieldText(bytes, 36, 36);
    message.subject = fieldText(bytes, 72, 72);
    message.attributes = word16(bytes, 186);
    message.storedText = bytes.substr(MSG_HEADER_SIZE);
    std::string body = upToNul(message.storedText);
    std::size_t at = 0;
    while (at < body.size() && body[at] == '\x01') {
        std::size_t end = body.find('\r', at);
        if (end == std::string::npos) end = body.size();
        message.control += body.substr(at, end - at);
        at = std::min(end + 1, body.size());
    }
    message.text = body.substr(at);
    return true;
}

}  // namespace

std::string BaseCheck::describe() const {
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    return all;
}

BaseCheck checkSquishBase(const std::string& path) { return SquishChecker(path).check(); }

BaseCheck checkMsgDirectory(const std::string& directory) {
    BaseCheck result;
    std::map<unsigned long, std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        std::string name = entry.path().filename().string();
        unsigned long number = messageFileNumber(name);
        if (number != 0) files[number] = entry.path().string();
        if (isTemporaryFile(name)) result.temporaryFiles.push_back(name);
    }
    if (error) result.faults.push_back("*.MSG: the directory does not open");
    for (const auto& [number, name] : files) {
        CheckedMessage message;
        std::string fault;
        if (readMsgFile(fileBytes(name), message, fault))
            result.messages.push_back(message);
        else
            result.faults.push_back("*.MSG: " + std::to_string(number) + ".msg " + fault);
    }
    return result;
}

// The message-base library: Squish bases and *.MSG directories behind one
// interface. An area is opened by path and format and gives an AreaHandle;
// messages are opened through the area and give a MessageHandle. Results
// follow the library's conventions: 0 for success and -1 for failure where a
// status is returned, an empty pointer where a handle is returned.
//
// Message numbers: in a Squish area they are positions in the index (1 to the
// number of messages) and close up after a delete; in a *.MSG area they are the
// file numbers. The current number of an area is where "the one after the
// current" (MESSAGE_NEXT) starts from; 0 is before the first message.
#pragma once

#include "fido_address.h"
#include "istring.h"

#include <cstdint>
#include <memory>

// Attribute bits of MessageHeader::attributes.
constexpr std::uint32_t ATTR_PRIVATE = 0x1;
constexpr std::uint32_t ATTR_CRASH = 0x2;
constexpr std::uint32_t ATTR_RECEIVED = 0x4;
constexpr std::uint32_t ATTR_SENT = 0x8;
constexpr std::uint32_t ATTR_IN_TRANSIT = 0x20;
constexpr std::uint32_t ATTR_KILL_SENT = 0x80;
constexpr std::uint32_t ATTR_LOCAL = 0x100;
constexpr std::uint32_t ATTR_HOLD = 0x200;
constexpr std::uint32_t ATTR_PROCESSED = 0x10000;

// Area formats, as the executor's area records carry them.
constexpr std::int16_t AREA_FORMAT_MSG = 1;
constexpr std::int16_t AREA_FORMAT_SQUISH = 2;

// Modes of AreaHandle::openMessage.
constexpr int OPEN_CREATE = 0;
constexpr int OPEN_READ = 1;
constexpr int OPEN_UPDATE = 2;

// Message number meaning "the one after the current" for openMessage.
constexpr std::int64_t MESSAGE_NEXT = -3;

// Modes of AreaHandle::messageNumberOfId.
constexpr int ID_EXACT = 0;
constexpr int ID_LASTREAD = 1;

constexpr std::size_t MESSAGE_HEADER_SIZE = 238;

// The longest message either format reads, by the length its files give it
// (a Squish frame's message length, a *.MSG file's size): larger messages are
// taken as broken rather than read into memory.
constexpr std::uint32_t LARGEST_MESSAGE = 64 * 1024 * 1024;

// A DOS date word and time word, as stored in message headers.
struct DosStamp {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};

// The 238-byte message header, field by field. Names, subject and date text
// are fixed byte fields, NUL-ended when shorter than the field.
struct MessageHeader {
    std::uint32_t attributes = 0;
    char fromName[36] = {};
    char toName[36] = {};
    char subject[72] = {};
    FidoAddress origin = {0, 0, 0, 0};
    FidoAddress destination = {0, 0, 0, 0};
    DosStamp dateWritten;
    DosStamp dateArrived;
    std::int16_t utcOffset = 0;
    std::uint32_t replyTo = 0;
    std::uint32_t replies[9] = {};
    std::uint32_t messageId = 0;
    char dateText[20] = {};
};

// The header in its stored form and back (little-endian, 238 bytes).
void encodeMessageHeader(const MessageHeader& header, unsigned char* bytes);
void decodeMessageHeader(const unsigned char* bytes, MessageHeader& header);

// What the caller tells the library at start; defaultZone is the zone given to
// *.MSG messages whose control lines name none.
struct ApiInfo {
    std::uint16_t requestedVersion = 0;
    std::uint16_t defaultZone = 0;
};

class MessageHandle {
public:
    virtual ~MessageHandle() = default;

    // Reads the header (when `header` is given), then up to `textSize` bytes of
    // text from `offset` into `text` and up to `controlSize` bytes of control
    // information into `control`. Sizes of 0 read the header only. Returns the
    // number of text bytes read, or -1.
    virtual std::int64_t readMessage(MessageHeader* header, std::uint32_t offset, std::uint32_t textSize, char* text,
                                     std::uint32_t controlSize, char* control) = 0;

    // append 0: writes the header (when given), the control information and
    // reserves `totalTextLength` bytes of text, then the first `textLength` bytes
    // of `text`. append 1: adds `textLength` more bytes of text. On a message
    // opened for update, append 0 with a header and all lengths 0 rewrites the
    // header only. Returns 0 or -1.
    virtual int writeMessage(int append, const MessageHeader* header, const char* text, std::uint32_t textLength,
                             std::uint32_t totalTextLength, std::uint32_t controlLength, const char* control) = 0;

    // Finishes the message: a created one is written to the area's files
    // whole. Returns 0 only when it is there, else -1.
    virtual int closeMessage() = 0;

    virtual std::uint32_t messageTextLength() = 0;
    virtual std::uint32_t messageControlLength() = 0;
    // Whether the message is longer than LARGEST_MESSAGE. Such a message
    // opens, so that it can be named, but is neither read nor written:
    // readMessage and writeMessage give -1 and its lengths are 0.
    virtual bool isTooLarge() = 0;
    // The control information's length as stored: with the NUL that ends it
    // when the stored length counts one. A copy that reads and writes this
    // many bytes keeps the control information unchanged.
    virtual std::uint32_t storedControlLength() { return messageControlLength(); }
};

class AreaHandle {
public:
    virtual ~AreaHandle() = default;

    // Closes the area, applying whatever is pending. The destructor closes an
    // area that is still open. Returns -1 when a change of the area failed
    // since it was opened (deleted messages may then still be there), else 0.
    virtual int closeMessageArea() = 0;

    // mode OPEN_CREATE with number 0 makes a new message at the end; OPEN_READ
    // and OPEN_UPDATE open an existing one (MESSAGE_NEXT: the one after the
    // current). The current number becomes the opened message's.
    virtual std::unique_ptr<MessageHandle> openMessage(int mode, std::int64_t number) = 0;

    // Deletes message `number` (a Squish area applies deletions in batches;
    // no deletion of either format is written before every new message of the
    // process is in its files and synced). Returns -1
    // when it cannot, or when an earlier change of the area failed since it
    // was opened; else 0.
    virtual int deleteMessage(std::uint32_t number) = 0;

    // The number of the message with unique id `id` (ID_EXACT), or for
    // ID_LASTREAD that message or, when it is gone, the last one with a lower
    // id; 0 when there is none.
    virtual std::uint32_t messageNumberOfId(std::uint32_t id, int mode) = 0;

    virtual std::uint32_t currentMessage() = 0;
    virtual void setCurrentMessage(std::uint32_t number) = 0;
    virtual std::uint32_t highestMessage() = 0;

    // Group commit. After beginBatch(), closeMessage of a created message and
    // deleteMessage only queue their change (closeMessage returns 0 when
    // queued; a *.MSG area stores a created message at once). commitBatch()
    // writes the queued new messages in the crash-safe order (all frames,
    // then index records, then the header that counts them), makes them
    // durable (fdatasync), then writes the queued deletions, and whatever else
    // the area holds pending, and makes those durable, releases the area's
    // lock, and returns 0 only when every queued change is on disk. The batch
    // ends either way. Outside a batch closeMessage keeps its guarantee.
    // Queued messages are not counted by highestMessage until committed.
    // beginBatch returns -1 when a batch is already open or the area is closed.
    virtual int beginBatch() = 0;
    virtual int commitBatch() = 0;
};

// The hash that a Squish index stores for a "to" name (at most `size` bytes,
// up to its NUL), without the received bit.
std::uint32_t squishNameHash(const char* name, std::size_t size);

// 0 when the library is ready.
int startMessageApi(const ApiInfo& info);
void stopMessageApi();

// Modes of openMessageArea: an existing area only, or created when missing.
constexpr int AREA_EXISTING = 0;
constexpr int AREA_CREATE = 1;

// Opens the area at `path` (a *.MSG directory or a Squish base name without
// extension). Empty on failure.
std::unique_ptr<AreaHandle> openMessageArea(const IString& path, int mode, std::int16_t format);

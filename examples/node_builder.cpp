/*
 * Builds the pieces of an on-disk node: message headers with fixed-size text fields, message areas
 * filled through area and message handles, and a configuration file laid out as magic, two header
 * lines and tag-prefixed records. GroupRecord owns an area group and writes it, so
 * ConfigFileWriter::record can take it like any other record.
 */
#include "node_builder.h"

#include "byte_order.h"
#include "file_path.h"

#include <algorithm>
#include <cstring>

namespace {

// Zero-fills the field and copies at most size - 1 bytes, so the field always ends in a zero; a
// 10-byte field given a 12-character text keeps its first 9 characters.
void setField(char* field, std::size_t size, const IString& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.c_str(), std::min(text.length(), size - 1));
}

}  // namespace

MessageHeader messageHeader(const IString& fromName, const FidoAddress& origin, const IString& toName,
                            const FidoAddress& destination, const IString& subject, std::uint32_t attributes,
                            const DateTimeParts& written) {
    MessageHeader header;
    header.attributes = attributes;
    setField(header.fromName, sizeof header.fromName, fromName);
    setField(header.toName, sizeof header.toName, toName);
    setField(header.subject, sizeof header.subject, subject);
    header.origin = origin;
    header.destination = destination;
    // Both dates get the same DOS stamp of `written`.
    header.dateWritten = header.dateArrived = encodeDosStamp(written);
    setField(header.dateText, sizeof header.dateText, formatFidoDate(written));
    return header;
}

bool appendMessages(const std::string& path, std::int16_t format, const std::vector<NodeMessage>& messages) {
    std::unique_ptr<AreaHandle> area = openMessageArea(path, AREA_CREATE, format);
    if (!area) return false;
    bool written = true;
    for (const NodeMessage& message : messages) {
        std::unique_ptr<MessageHandle> created = area->openMessage(OPEN_CREATE, 0);
        if (!created) {
            written = false;
            break;
        }
        auto textLength = static_cast<std::uint32_t>(message.text.size());
        // The text length is passed twice, once for this write and once as the message's total
        // length.
        written =
            created->writeMessage(0, &message.header, message.text.data(), textLength, textLength,
                                  static_cast<std::uint32_t>(message.control.size()), message.control.data()) == 0;
        // closeMessage comes first in the expression, so the message is closed even when its write
        // failed. The first failure stops the loop, and later messages are not tried.
        written = created->closeMessage() == 0 && written;
        if (!written) break;
    }
    // The area is closed on every path after opening; a failed close makes the result false even
    // if every message was written.
    return area->closeMessageArea() == 0 && written;
}

ConfigFileWriter::ConfigFileWriter(const std::string& fileName, const IString& sysopName, const IString& squishCfgPath)
    : out_(fileName, std::ios::binary | std::ios::trunc) {
    unsigned char magic[4];
    encodeUInt32(magic, CONFIG_MAGIC);
    out_.write(reinterpret_cast<const char*>(magic), sizeof magic);
    writeLine(out_, sysopName);
    writeLine(out_, squishCfgPath);
}

void ConfigFileWriter::logFile(const IString& name) {
    out_.put(static_cast<char>(TAG_LOG_FILE));
    writeLine(out_, name);
}

bool ConfigFileWriter::close() {
    out_.close();
    return static_cast<bool>(out_);
}

GroupRecord::GroupRecord(const IString& name, AreaGroupKind kind, const std::vector<IString>& members)
    : group_(newRecord<AreaGroup>(false)) {
    group_->name = name;
    group_->kind = kind;
    for (const IString& member : members) appendMember(*group_)->tag = member;
}

GroupRecord::~GroupRecord() { freeRecord(group_); }

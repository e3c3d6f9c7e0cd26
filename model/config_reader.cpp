// Reading record bodies. Nothing is checked: numbers are stored as they come.
// A fixed field cut short by the end of the input takes the bytes that are
// there and keeps its other bytes; lines past the end read as empty texts.
#include "config_file.h"
#include "config_layout.h"
#include "config_lists.h"
#include "file_path.h"
#include "node_address.h"
#include "regular_file.h"

#include <istream>
#include <string>

namespace {

class FieldReader {
public:
    explicit FieldReader(std::istream& in) : in_(in) {}

    void number(std::int32_t& value) {
        unsigned char bytes[4];
        encodeInt32(bytes, value);
        readOver(bytes, sizeof bytes);
        value = decodeInt32(bytes);
    }

    void address(FidoAddress& address) {
        unsigned char bytes[ADDRESS_BYTES];
        encodeAddress(bytes, address);
        readOver(bytes, sizeof bytes);
        setAddress(address, decodeAddress(bytes));
    }

    // Fields that the older layout lacks read as 0 there.
    void numberAbsentInOldFormat(std::int32_t& value) {
        if (OldFormatLoad)
            value = 0;
        else
            number(value);
    }

    void byteAbsentInOldFormat(std::uint8_t& value) {
        if (OldFormatLoad) {
            value = 0;
            return;
        }
        int byte = in_.get();
        if (byte != std::istream::traits_type::eof()) value = static_cast<std::uint8_t>(byte);
    }

    void line(IString& text) { text = readLine(in_); }

    // Lines up to the marker line or the end of the input, joined without
    // separator.
    void textBlock(IString& text, const char* marker) {
        text = "";
        while (!atEnd()) {
            IString line = readLine(in_);
            if (line == marker) break;
            text += line;
        }
    }

    // One member per line up to the marker line or the end of the input.
    void memberList(AreaGroup& group, const char* marker) {
        while (!atEnd()) {
            IString line = readLine(in_);
            if (line == marker) break;
            appendMember(group)->tag = line;
        }
    }

private:
    bool atEnd() { return in_.peek() == std::istream::traits_type::eof(); }

    // Overwrites the leading bytes of `bytes` with as many as the input holds.
    void readOver(unsigned char* bytes, std::size_t count) {
        in_.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    }

    std::istream& in_;
};

template <class Record>
void readRecord(Record& record, std::istream& in) {
    FieldReader reader(in);
    recordLayout(reader, record);
}

// A record filled into the list's end entry, which then stays current.
template <class Record>
void readAppended(RecordList<Record>& list, std::istream& in) {
    list.current = appendEndEntry(list);
    list.current->readFrom(in);
}

// An exception of the list's current job.
template <class Job>
void readException(RecordList<Job>& list, std::istream& in) {
    appendException(*list.current)->readFrom(in);
}

// The magic of the configuration `bytes`, which `in` then reads on from.
std::uint32_t startReading(const std::optional<std::string>& bytes, std::istringstream& in) {
    if (!bytes || bytes->size() < 4) return 0;
    in.str(*bytes);
    unsigned char magic[4];
    in.read(reinterpret_cast<char*>(magic), sizeof magic);
    return decodeUInt32(magic);
}

}  // namespace

IString readLine(std::istream& in) {
    std::string line;
    std::getline(in, line);
    return IString(std::move(line));
}

void JobException::readFrom(std::istream& in) { readRecord(*this, in); }

void AreaGroup::readFrom(std::istream& in) { readRecord(*this, in); }

template <class Job>
void JobCommon<Job>::readFrom(std::istream& in) {
    readRecord(static_cast<Job&>(*this), in);
}

template void JobCommon<KillJob>::readFrom(std::istream&);
template void JobCommon<MoveJob>::readFrom(std::istream&);
template void JobCommon<CopyJob>::readFrom(std::istream&);
template void JobCommon<RejectJob>::readFrom(std::istream&);
template void JobCommon<ForwardJob>::readFrom(std::istream&);

bool readConfigurationRecord(int tag, std::istream& in) {
    switch (tag) {
    case TAG_MOVE_JOB: readAppended(MoveJobList, in); return true;
    case TAG_MOVE_EXCEPTION: readException(MoveJobList, in); return true;
    case TAG_COPY_JOB: readAppended(CopyJobList, in); return true;
    case TAG_COPY_EXCEPTION: readException(CopyJobList, in); return true;
    case TAG_FORWARD_JOB: readAppended(ForwardJobList, in); return true;
    case TAG_FORWARD_EXCEPTION: readException(ForwardJobList, in); return true;
    case TAG_REJECT_JOB: readAppended(RejectJobList, in); return true;
    case TAG_REJECT_EXCEPTION: readException(RejectJobList, in); return true;
    case TAG_KILL_JOB: readAppended(KillJobList, in); return true;
    case TAG_KILL_EXCEPTION: readException(KillJobList, in); return true;
    case TAG_AREA_GROUP: readAppended(AreaGroupList, in); return true;
    case TAG_LOG_FILE: LogFile = readLine(in); return true;
    default: return false;
    }
}

std::uint32_t openConfigurationFile(const IString& fileName, std::istringstream& in) {
    return startReading(readRegularFile(nativePath(fileName)), in);
}

std::uint32_t openConfigurationFile(int descriptor, std::istringstream& in) {
    return startReading(readRegularFile(descriptor), in);
}

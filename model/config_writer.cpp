// Writing record bodies; the caller writes the tag byte first.
#include "config_file.h"
#include "config_layout.h"

#include <ostream>

namespace {

// The write side of recordLayout: each call mirrors the FieldReader call of the same name, so a
// record body is written in the order it is read. Numbers and addresses go out as fixed byte
// blocks through encodeInt32 and encodeAddress.
class FieldWriter {
public:
    explicit FieldWriter(std::ostream& out) : out_(out) {}

    void number(std::int32_t value) {
        unsigned char bytes[4];
        encodeInt32(bytes, value);
        write(bytes, sizeof bytes);
    }

    void address(const FidoAddress& address) {
        unsigned char bytes[ADDRESS_BYTES];
        encodeAddress(bytes, address);
        write(bytes, sizeof bytes);
    }

    // The older layout is never written.
    void numberAbsentInOldFormat(std::int32_t value) { number(value); }
    // This is one raw byte, matched by the single get on the reader's side.
    void byteAbsentInOldFormat(std::uint8_t value) { out_.put(static_cast<char>(value)); }

    void line(const IString& text) { writeLine(out_, text); }

    // The text goes out as one line followed by the marker. The reader joins lines up to the
    // marker without a separator, so a text holding a newline reads back with that newline gone.
    void textBlock(const IString& text, const char* marker) {
        writeLine(out_, text);
        writeLine(out_, marker);
    }

    // Members go out in list order, end entry excluded, one per line. The marker that follows
    // stops the reader's memberList.
    void memberList(const AreaGroup& group, const char* marker) {
        for (const AreaListNode* member = group.memberFirst; member != group.memberEnd; member = member->next)
            writeLine(out_, member->tag);
        writeLine(out_, marker);
    }

private:
    void write(const unsigned char* bytes, std::size_t count) {
        out_.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    }

    std::ostream& out_;
};

template <class Record>
void writeRecord(const Record& record, std::ostream& out) {
    FieldWriter writer(out);
    recordLayout(writer, record);
}

}  // namespace

// Each text ends with a single '\n', which readLine's getline consumes and drops.
void writeLine(std::ostream& out, const IString& text) {
    const IString bytes = text.upToNul();
    out.write(bytes.c_str(), static_cast<std::streamsize>(bytes.length()));
    out.put('\n');
}

void JobException::writeTo(std::ostream& out) const { writeRecord(*this, out); }

void AreaGroup::writeTo(std::ostream& out) const { writeRecord(*this, out); }

template <class Job>
void JobCommon<Job>::writeTo(std::ostream& out) const {
    writeRecord(static_cast<const Job&>(*this), out);
}

// The template body exists only in this file, so the five job types' writeTo are instantiated
// here.
template void JobCommon<KillJob>::writeTo(std::ostream&) const;
template void JobCommon<MoveJob>::writeTo(std::ostream&) const;
template void JobCommon<CopyJob>::writeTo(std::ostream&) const;
template void JobCommon<RejectJob>::writeTo(std::ostream&) const;
template void JobCommon<ForwardJob>::writeTo(std::ostream&) const;

/*
 * Builds the three message lines of a job report into fixed buffers. LineWriter appends prefixes,
 * header fields and addresses to one line at a time. The static_asserts below check that the
 * longest prefix-plus-field text fits LINE_SIZE.
 */
#include "message_report.h"

#include "message_selection.h"

#include <cstring>

namespace {

// Appends to a line of MessageReportLines; the parts are bounded, so it fits.
class LineWriter {
public:
    explicit LineWriter(char* line) : end_(line) { *end_ = '\0'; }

    LineWriter& text(const char* text, std::size_t length) {
        std::memcpy(end_, text, length);
        end_ += length;
        *end_ = '\0';
        return *this;
    }
    LineWriter& text(const char* text) { return this->text(text, std::strlen(text)); }
    template <std::size_t N>
    LineWriter& field(const char (&field)[N]) {
        // A header field may fill all N bytes with no NUL, so its length is bounded by N.
        return text(field, strnlen(field, N));
    }
    LineWriter& address(const FidoAddress& address) {
        end_ += formatAddressInto(address, false, end_);
        return *this;
    }

private:
    char* end_;
};

// 9 is the width of each "   FROM: "-style prefix; 2 is the ", " before the address.
static_assert(9 + sizeof MessageHeader::subject + 1 <= 128, "subject line fits");
static_assert(9 + sizeof MessageHeader::fromName + 2 + ADDRESS_TEXT_SIZE <= 128, "name line fits");

}  // namespace

MessageReportLines::MessageReportLines(const MessageHeader& header) {
    LineWriter(lines_[0]).text("   FROM: ").field(header.fromName).text(", ").address(header.origin);
    LineWriter(lines_[1]).text("     TO: ").field(header.toName).text(", ").address(header.destination);
    LineWriter(lines_[2]).text("      S: ").field(header.subject);
    // begin and end hand out these pointers, so the lines iterate as C strings.
    for (int i = 0; i < COUNT; ++i) pointers_[i] = lines_[i];
}

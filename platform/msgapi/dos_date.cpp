/*
 * Converts between calendar parts, the packed DOS date and time words, their four stored bytes and
 * the Fido date text. Parsing tries the named-month forms first and then the numeric one, windows
 * two-digit years around a current year, and rejects out-of-range fields. Encoding packs the parts
 * into the two words and gives the zero stamp for anything the words cannot hold.
 * dosStampOfFidoDate chains parsing and encoding using the local year.
 */
#include "dos_date.h"

#include "byte_order.h"
#include "istring.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char* const monthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

// Checks per-field ranges only, so day 31 in a 30-day month passes.
bool isValid(const DateTimeParts& p) {
    return inRange(p.month, 1, 12) && inRange(p.day, 1, 31) && inRange(p.hour, 0, 23) && inRange(p.minute, 0, 59) &&
           inRange(p.second, 0, 59);
}

// 1-12 for a month name compared without regard to case, 0 when unknown.
int monthOfName(const char* name) {
    for (int i = 0; i < 12; ++i)
        if (IString(name).equalsIgnoringCase(monthNames[i])) return i + 1;
    return 0;
}

// Years of 100 and up are kept as written. Shorter ones get 1900 added and then move by centuries
// into currentYear±50: with currentYear 2024, 95 gives 1995, and 10 gives 1910 and then 2010.
int windowedYear(int year, int currentYear) {
    if (year >= 100) return year;
    year += 1900;
    while (year < currentYear - 50) year += 100;
    while (year > currentYear + 50) year -= 100;
    return year;
}

// The named-month forms: "DD Mon YY HH:MM[:SS]" and "Www DD Mon YY HH:MM".
bool parseNamedMonth(const char* text, DateTimeParts& p) {
    // Four bytes give %3s room for its NUL. The zeroing means a failed scan leaves an empty name
    // that matches no month.
    char month[4] = {};
    int fields = std::sscanf(text, "%2d %3s %4d %2d:%2d:%2d", &p.day, month, &p.year, &p.hour, &p.minute, &p.second);
    // Fewer than five fields means the text did not start with day and month. The second scan
    // skips a leading weekday word and reads no seconds, so any seconds value the first scan set
    // is cleared first.
    if (fields < 5) {
        p.second = 0;
        fields = std::sscanf(text, "%*s %2d %3s %4d %2d:%2d", &p.day, month, &p.year, &p.hour, &p.minute);
        if (fields < 5) return false;
    }
    p.month = monthOfName(month);
    return p.month != 0;
}

// All six fields are required; a date without seconds fails this form.
bool parseNumericMonth(const char* text, DateTimeParts& p) {
    return std::sscanf(text, "%2d/%2d/%4d %2d:%2d:%2d", &p.month, &p.day, &p.year, &p.hour, &p.minute, &p.second) == 6;
}

int currentLocalYear() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

}  // namespace

void storeDosStamp(DosStamp stamp, unsigned char* bytes) {
    encodeUInt16(bytes, stamp.date);
    encodeUInt16(bytes + 2, stamp.time);
}

DosStamp loadDosStamp(const unsigned char* bytes) { return {decodeUInt16(bytes), decodeUInt16(bytes + 2)}; }

DosStamp encodeDosStamp(const DateTimeParts& p) {
    DosStamp stamp;
    if (!isValid(p) || !inRange(p.year, 1980, 2107)) return stamp;
    // The date word holds years since 1980 in bits 9-15, the month in bits 5-8 and the day in bits
    // 0-4. For example, 2024-03-15 gives (44<<9)|(3<<5)|15 = 22639.
    stamp.date = static_cast<std::uint16_t>(((p.year - 1980) << 9) | (p.month << 5) | p.day);
    // The time word holds the hour in bits 11-15, the minute in bits 5-10 and seconds/2 in bits
    // 0-4, so odd seconds round down.
    stamp.time = static_cast<std::uint16_t>((p.hour << 11) | (p.minute << 5) | (p.second / 2));
    return stamp;
}

DateTimeParts decodeDosStamp(DosStamp stamp) {
    DateTimeParts p;
    p.year = 1980 + (stamp.date >> 9);
    p.month = (stamp.date >> 5) & 0x0F;
    p.day = stamp.date & 0x1F;
    p.hour = stamp.time >> 11;
    p.minute = (stamp.time >> 5) & 0x3F;
    // Seconds come back doubled, so a stored 59 returns as 58.
    p.second = (stamp.time & 0x1F) * 2;
    return p;
}

bool isPlausibleDosStamp(DosStamp stamp) {
    DateTimeParts p = decodeDosStamp(stamp);
    return inRange(p.day, 1, 31) && inRange(p.month, 1, 12) && p.year <= 2030 && p.hour <= 23 && p.minute <= 59;
}

std::string formatFidoDate(const DateTimeParts& p) {
    char text[32];
    // Each field is taken mod 100 to keep two digits per field, and an unknown month prints as
    // Jan. The double space before the hour belongs to the canonical form.
    std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", p.day % 100,
                  inRange(p.month, 1, 12) ? monthNames[p.month - 1] : "Jan", p.year % 100, p.hour % 100, p.minute % 100,
                  p.second % 100);
    return text;
}

bool parseFidoDate(const char* text, std::size_t size, int currentYear, DateTimeParts& parts) {
    // Copies at most size bytes, stopping at the first NUL, so sscanf never reads past an
    // unterminated field.
    std::string bounded(text, strnlen(text, size));
    DateTimeParts p;
    if (!parseNamedMonth(bounded.c_str(), p)) {
        // Clears any fields the failed named-month scans set.
        p = DateTimeParts();
        if (!parseNumericMonth(bounded.c_str(), p)) return false;
    }
    p.year = windowedYear(p.year, currentYear);
    if (!isValid(p)) return false;
    parts = p;
    return true;
}

DosStamp dosStampOfFidoDate(const char* text, std::size_t size) {
    DateTimeParts parts;
    // The two-digit window uses the current local year. Any parse failure gives the
    // default-constructed stamp.
    if (!parseFidoDate(text, size, currentLocalYear(), parts)) return DosStamp();
    return encodeDosStamp(parts);
}

// Dates as message headers store them: the DOS date and time words (date word
// first; 2-second precision; all zero = no date) and the 20-byte text of
// stored messages, canonically "DD Mon YY  HH:MM:SS" plus NUL.
#pragma once

#include "msgapi.h"

#include <cstddef>
#include <string>

// A calendar date and time of day, field by field (month 1-12).
struct DateTimeParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A stamp's 4 stored bytes: the date word, then the time word.
void storeDosStamp(DosStamp stamp, unsigned char* bytes);
DosStamp loadDosStamp(const unsigned char* bytes);

// The stamp of `parts`; seconds are halved. Parts out of the stamp's range
// (years 1980-2107) give the zero stamp.
DosStamp encodeDosStamp(const DateTimeParts& parts);
DateTimeParts decodeDosStamp(DosStamp stamp);

// True when the stamp reads as a real date: day 1-31, month 1-12, year up to
// 2030, hour up to 23, minute up to 59. Stored messages of other tools keep
// zones and points where dates may stand; this tells the two apart.
bool isPlausibleDosStamp(DosStamp stamp);

// The canonical 19-character date text of `parts`.
std::string formatFidoDate(const DateTimeParts& parts);

// Reads a date text of at most `size` bytes (it may lack its NUL). Accepted:
// "DD Mon YY  HH:MM:SS", "DD Mon YY HH:MM", "Www DD Mon YY HH:MM" and
// "MM/DD/YY HH:MM:SS"; month names in any letter case; two-digit years are
// taken within 50 years of `currentYear`. False when nothing fits.
bool parseFidoDate(const char* text, std::size_t size, int currentYear, DateTimeParts& parts);

// The stamp of a date text, the zero stamp when it does not parse.
DosStamp dosStampOfFidoDate(const char* text, std::size_t size);

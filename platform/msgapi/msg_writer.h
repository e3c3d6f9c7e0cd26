// Writing a stored message file from header, control lines and text.
#pragma once

#include "msg_format.h"

#include <cstdint>
#include <string>

// The 190 header bytes of `header`: names cut to 35 bytes and zero-filled,
// the two date stamps at 176, the date text made from the written stamp when
// the header has none.
void encodeMsgHeader(const MessageHeader& header, unsigned char* bytes);

// The bytes of a whole *.MSG file: the header, the INTL, FMPT and TOPT lines
// the addresses need and `control` lacks, the control lines of `control`
// (up to its first NUL), the text up to its first NUL, and one NUL.
std::string buildMsgFile(const MessageHeader& header, const std::string& control, const std::string& text,
                         std::uint16_t defaultZone);

// Reading a stored message file into header, control lines and text.
#pragma once

#include "msg_format.h"

#include <cstdint>
#include <string>
#include <string_view>

// Parses the bytes of a whole *.MSG file. Addresses take their zones from an
// INTL line that agrees with the header's nets and nodes, else `defaultZone`;
// points from FMPT and TOPT. False when the file is shorter than its header.
bool readMsgFile(const std::string& bytes, std::uint16_t defaultZone, MsgContent& content);

// The header fields stored in the 190 bytes (zones and points left 0).
void decodeMsgHeader(const unsigned char* bytes, MessageHeader& header);

// Splits a message body (up to its NUL) into the leading run of control lines
// and the text after them.
void splitControlLines(std::string_view body, std::string& control, std::string& text);

// Sets zones and points of `header` from the control lines.
void applyAddressLines(const std::string& control, std::uint16_t defaultZone, MessageHeader& header);

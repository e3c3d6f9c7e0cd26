// A consistency checker for message bases that reads the raw bytes of the
// files, independent of the message-base library: a Squish base (header,
// frame chains, index) or a *.MSG directory (every N.msg parses; the
// temporary files of a writer are listed). It also gives the messages it
// found, in message order, for the tests to compare. Every test that checks
// a base's structure uses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CheckedMessage {
    std::uint32_t attributes = 0;
    bool receivedInIndex = false;  // Squish: the received bit of the index hash
    std::string fromName;
    std::string toName;
    std::string subject;
    std::string control;        // control lines, up to the first NUL
    std::string storedControl;  // every byte stored as control information
    std::string text;           // the text up to its first NUL
    std::string storedText;     // every byte stored as text
};

struct BaseCheck {
    std::vector<std::string> faults;  // empty when the base is consistent
    std::vector<CheckedMessage> messages;
    // False in the one state between two consistent ones that a crash may
    // leave, since a base's two files cannot change together: the Squish
    // index already lost records whose messages the header still counts.
    bool settled = true;
    // Frames of the message chain that no index record references: messages
    // deleted at a crash whose frames were never freed. Readers go by the
    // index and do not see them; only their space is lost until a pack.
    std::size_t unindexedFrames = 0;
    // The temporary files of a writer (.tulm-*.tmp) that a *.MSG directory
    // holds. A writer removes each one it made, also when it fails; only one
    // killed while it wrote, or one whose removal failed, leaves its file.
    std::vector<std::string> temporaryFiles;

    bool consistent() const { return faults.empty(); }
    // The faults, one per line.
    std::string describe() const;
};

// `path`: the base name without extension (.sqd and .sqi are read).
BaseCheck checkSquishBase(const std::string& path);

// `directory`: the area directory; files named N.msg are messages.
BaseCheck checkMsgDirectory(const std::string& directory);

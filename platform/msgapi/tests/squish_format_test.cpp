/*
 * Tests the Squish format helpers on raw bytes, opening no file: the name hash against fixed
 * values, the base-header decoder's refusals, and the byte offsets of the encoded message header.
 * Bytes are built and read with putField and fieldAt, and decoded results are checked against
 * them.
 */
#include "squish_format.h"

#include "msgapi.h"
#include "squish_test_support.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SquishNameHash, MatchesKnownVectors) {
    struct Case {
        std::string name;
        std::uint32_t hash;
    } cases[] = {
        {"", 0x00000000},
        {"A", 0x00000061},
        {"a", 0x00000061},
        {"All", 0x0000682C},
        {"Bob", 0x00006952},
        {"bob", 0x00006952},
        {"Sysop", 0x007B0A60},
        {"Alice Sender", 0x779CFBF2},
        {"ALICE SENDER", 0x779CFBF2},
        {"Test Sysop Name", 0x6E6F50F5},
        {"abcdefghijklmnopqrstuvwxyz", 0x3BF000BA},
        {"0123456789", 0x567BBEF9},
        {"\xC0\xE9\x7A", 0x0000CF0A},
    };
    for (const Case& c : cases) {
        // Each name is copied into a zeroed 36-byte field, and the hash is given the whole field.
        // The pairs of the same name in upper and lower case expect the same hash.
        char field[36] = {};
        std::memcpy(field, c.name.data(), c.name.size());
        EXPECT_EQ(squishNameHash(field, sizeof field), c.hash) << c.name;
    }
}

TEST(SquishNameHash, StopsAtTheFieldSize) {
    // The field of 40 'x' bytes has no terminator. Hashing it with size 36 must equal hashing a
    // 36-character string given size 100, so the hash stops at the size or at the terminator,
    // whichever comes first.
    char field[40];
    std::memset(field, 'x', sizeof field);
    EXPECT_EQ(squishNameHash(field, 36), squishNameHash(std::string(36, 'x').c_str(), 100));
}

TEST(SquishBaseHeader, RefusesHeadersOtherSoftwareRefuses) {
    std::string good(256, '\0');
    // The valid header sets the header length (2 bytes), count and high (both 2), next id 3, first
    // frame 256, last frame 600, end of frames 900, and frame header size 28 (2 bytes).
    putField(good, 0, 256, 2);
    putField(good, 4, 2);
    putField(good, 8, 2);
    putField(good, 20, 3);
    putField(good, 104, 256);
    putField(good, 108, 600);
    putField(good, 120, 900);
    putField(good, 130, 28, 2);
    SquishBaseHeader header;
    ASSERT_TRUE(decodeSquishBaseHeader(reinterpret_cast<const unsigned char*>(good.data()), header));
    EXPECT_EQ(header.messageCount, 2u);
    EXPECT_EQ(header.nextId, 3u);
    EXPECT_EQ(header.lastFrame, 600u);

    struct Field {
        std::size_t offset;
        std::uint32_t value;
        int size;
    };
    struct Broken {
        const char* what;
        std::vector<Field> fields;
    } broken[] = {
        {"header length", {{0, 512, 2}}},
        {"frame header size", {{130, 32, 2}}},
        {"count differs from high", {{8, 3, 4}}},
        {"count above the next id", {{20, 0, 4}}},
        {"more than a million", {{4, 1000001, 4}, {8, 1000001, 4}, {20, 2000000, 4}}},
        {"end of frames zero", {{120, 0, 4}}},
        {"first frame past the end", {{104, 901, 4}}},
        {"free frame past the end", {{112, 901, 4}}},
    };
    // Each case changes only its listed fields in a copy of the valid header, so a refusal comes
    // from those fields alone. In "more than a million", count, high and next id are raised
    // together so that no other check trips.
    for (const Broken& b : broken) {
        std::string bytes = good;
        for (const Field& f : b.fields) putField(bytes, f.offset, f.value, f.size);
        EXPECT_FALSE(decodeSquishBaseHeader(reinterpret_cast<const unsigned char*>(bytes.data()), header)) << b.what;
    }
}

TEST(MessageHeaderLayout, FieldsSitAtTheirOffsets) {
    MessageHeader header = makeHeader("Alice Sender", "Bob", "Subject here");
    header.attributes = 0x00020100;
    header.origin = {2, 5020, 1, 3};
    // A node of -1 is expected as 0xFFFF in its 2-byte field at 160.
    header.destination = {2, 5020, -1, 0};
    header.dateWritten = {0x2E21, 0x528F};
    header.dateArrived = {0x1111, 0x2222};
    // -60 is stored as the 16-bit two's complement 0xFFC4 at offset 172.
    header.utcOffset = -60;
    header.replyTo = 7;
    header.replies[0] = 8;
    header.replies[8] = 9;
    header.messageId = 1;
    std::memcpy(header.dateText, "01 Jan 03  10:20:30", 20);

    std::string bytes(MESSAGE_HEADER_SIZE, '\0');
    encodeMessageHeader(header, reinterpret_cast<unsigned char*>(bytes.data()));
    EXPECT_EQ(fieldAt(bytes, 0), 0x00020100u);
    EXPECT_EQ(bytes.substr(4, 13), std::string("Alice Sender\0", 13));
    EXPECT_EQ(bytes.substr(40, 4), std::string("Bob\0", 4));
    EXPECT_EQ(bytes.substr(76, 12), "Subject here");
    EXPECT_EQ(fieldAt(bytes, 148, 2), 2u);
    EXPECT_EQ(fieldAt(bytes, 150, 2), 5020u);
    EXPECT_EQ(fieldAt(bytes, 152, 2), 1u);
    EXPECT_EQ(fieldAt(bytes, 154, 2), 3u);
    EXPECT_EQ(fieldAt(bytes, 160, 2), 0xFFFFu);
    EXPECT_EQ(bytes.substr(164, 4), std::string("\x21\x2E\x8F\x52", 4));
    EXPECT_EQ(fieldAt(bytes, 168, 2), 0x1111u);
    EXPECT_EQ(fieldAt(bytes, 172, 2), 0xFFC4u);
    EXPECT_EQ(fieldAt(bytes, 174), 7u);
    // The reply slots are 4 bytes each, so replies[8] sits 32 bytes after replies[0]: 178 + 32 =
    // 210.
    EXPECT_EQ(fieldAt(bytes, 178), 8u);
    EXPECT_EQ(fieldAt(bytes, 210), 9u);
    EXPECT_EQ(fieldAt(bytes, 214), 1u);
    EXPECT_EQ(bytes.substr(218, 20), std::string("01 Jan 03  10:20:30\0", 20));

    MessageHeader back;
    // Decoding and encoding again must reproduce every byte, and the signed fields must come back
    // negative.
    decodeMessageHeader(reinterpret_cast<const unsigned char*>(bytes.data()), back);
    std::string again(MESSAGE_HEADER_SIZE, '\0');
    encodeMessageHeader(back, reinterpret_cast<unsigned char*>(again.data()));
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(back.destination.node, -1);
    EXPECT_EQ(back.utcOffset, -60);
}

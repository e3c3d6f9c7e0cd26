/*
 * Checks that the encoders write the least significant byte first and that the decoders read it
 * back, negative values included.
 */
#include "byte_order.h"

#include <gtest/gtest.h>

TEST(ByteOrder, LittleEndianBothWays) {
    unsigned char bytes[4];
    encodeUInt32(bytes, 0x04EE75C2u);
    EXPECT_EQ(bytes[0], 0xC2);
    EXPECT_EQ(bytes[1], 0x75);
    EXPECT_EQ(bytes[2], 0xEE);
    EXPECT_EQ(bytes[3], 0x04);
    EXPECT_EQ(decodeUInt32(bytes), 0x04EE75C2u);

    // In two's complement, -2 is 0xFFFE, stored low byte first as FE FF.
    encodeInt16(bytes, -2);
    EXPECT_EQ(bytes[0], 0xFE);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(decodeInt16(bytes), -2);
    EXPECT_EQ(decodeUInt16(bytes), 0xFFFEu);

    encodeInt32(bytes, -1);
    EXPECT_EQ(decodeInt32(bytes), -1);
    EXPECT_EQ(decodeUInt32(bytes), 0xFFFFFFFFu);
}

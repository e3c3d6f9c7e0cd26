/*
 * Checks that readIndexCandidates returns, in file order, the ids of 12-byte index records whose
 * hash matches, and nothing for a missing file.
 */
#include "squish_index.h"

#include "msgapi.h"

#include "byte_order.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

std::string record(std::uint32_t offset, std::uint32_t id, std::uint32_t hash) {
    unsigned char bytes[12];
    encodeUInt32(bytes, offset);
    encodeUInt32(bytes + 4, id);
    encodeUInt32(bytes + 8, hash);
    return std::string(reinterpret_cast<char*>(bytes), 12);
}

TEST(ReadIndexCandidates, MatchingRecordsInFileOrder) {
    TempDir dir;
    // Ids 1 and 4 match, though 4's hash also has the top bit set; id 3 is skipped for its zero
    // offset, so with ids 10 to 5009 the count is 5002.
    std::string index = record(256, 1, 0x6952) + record(400, 2, 0x682C) + record(0, 3, 0x6952) +
                        record(600, 4, 0x80006952) + record(0, 0xFFFFFFFF, 0xFFFFFFFF);
    for (std::uint32_t id = 10; id < 5010; ++id) index += record(1000 + id, id, 0x6952);
    // Two trailing bytes form no whole record and are ignored.
    index += "\x01\x02";
    writeFileBytes(dir.file("area.sqi"), index);
    auto candidates = readIndexCandidates(dir.file("area.sqi"), 0x6952);
    ASSERT_TRUE(candidates);
    ASSERT_EQ(candidates->size(), 5002u);
    EXPECT_EQ((*candidates)[0], 1u);
    EXPECT_EQ((*candidates)[1], 4u);
    EXPECT_EQ(candidates->back(), 5009u);
    EXPECT_FALSE(readIndexCandidates(dir.file("missing.sqi"), 0));
}

}  // namespace

#include "squish_index.h"

#include "msgapi.h"

#include "byte_order.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace {

TEST(NameHash, KnownValues) {
    struct Case {
        std::string name;
        std::uint32_t hash;
    } cases[] = {
        {"", 0},
        {"A", 0x61},
        {"a", 0x61},
        {"All", 0x682C},
        {"Bob", 0x6952},
        {"bob", 0x6952},
        {"Sysop", 0x007B0A60},
        {"Alice Sender", 0x779CFBF2},
        {"ALICE SENDER", 0x779CFBF2},
        {"Test Sysop Name", 0x6E6F50F5},
        {"abcdefghijklmnopqrstuvwxyz", 0x3BF000BA},
        {"0123456789", 0x567BBEF9},
        {"\xC0\xE9\x7A", 0xCF0A},
    };
    for (const Case& c : cases) EXPECT_EQ(squishNameHash(c.name.c_str(), c.name.size()), c.hash) << c.name;
}

std::string record(std::uint32_t offset, std::uint32_t id, std::uint32_t hash) {
    unsigned char bytes[12];
    encodeUInt32(bytes, offset);
    encodeUInt32(bytes + 4, id);
    encodeUInt32(bytes + 8, hash);
    return std::string(reinterpret_cast<char*>(bytes), 12);
}

TEST(ReadIndexCandidates, MatchingRecordsInFileOrder) {
    TempDir dir;
    std::string index = record(256, 1, 0x6952) + record(400, 2, 0x682C) + record(0, 3, 0x6952) +
                        record(600, 4, 0x80006952) + record(0, 0xFFFFFFFF, 0xFFFFFFFF);
    for (std::uint32_t id = 10; id < 5010; ++id) index += record(1000 + id, id, 0x6952);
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

/*
 * Tests readRegularFile, which gives back a file's bytes, all of them or up to a limit, only when
 * the path leads to a regular file, and otherwise a result that tests false.
 */
#include "regular_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(ReadRegularFile, ReadsARegularFileWholeOrItsStart) {
    TempDir dir;
    const std::string name = dir.file("a");
    writeFileBytes(name, std::string("ab\0cd", 5));
    EXPECT_EQ(readRegularFile(name), std::string("ab\0cd", 5));
    EXPECT_EQ(readRegularFile(name, 2), "ab");
    // A limit of 10 is larger than the five bytes, so all five come back, the NUL included.
    EXPECT_EQ(readRegularFile(name, 10), std::string("ab\0cd", 5));
    writeFileBytes(dir.file("empty"), "");
    EXPECT_EQ(readRegularFile(dir.file("empty")), "");
    fs::create_symlink(name, dir.file("link"));
    // A link to a regular file is followed.
    EXPECT_EQ(readRegularFile(dir.file("link"), 1), "a");
}

TEST(ReadRegularFile, AnythingElseCannotBeRead) {
    TempDir dir;
    fs::create_directory(dir.file("folder"));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.file("device"));
    for (const char* name : {"missing", "folder", "fifo", "device"})
        EXPECT_FALSE(readRegularFile(dir.file(name))) << name;
    // A link to a device is refused even with a limit, so the refusal depends on the target's type
    // and not on how much would be read.
    EXPECT_FALSE(readRegularFile(dir.file("device"), 4));
}

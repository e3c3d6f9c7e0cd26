#include "file_replace.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(ReplaceFileContents, CreatesAndReplaces) {
    TempDir dir;
    const std::string name = dir.file("a.cfg");
    ASSERT_TRUE(replaceFileContents(name, "first"));
    EXPECT_EQ(readFileBytes(name), "first");
    ASSERT_TRUE(replaceFileContents(name, std::string("\0\n", 2)));
    EXPECT_EQ(readFileBytes(name), std::string("\0\n", 2));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileContents, KeepsPermissionsOfTheEarlierFile) {
    TempDir dir;
    const std::string name = dir.file("private.cfg");
    writeFileBytes(name, "old");
    fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(replaceFileContents(name, "new"));
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(ReplaceFileContents, WritesThroughALinkToTheFileItNames) {
    TempDir dir;
    writeFileBytes(dir.file("real.cfg"), "old");
    fs::create_symlink(dir.file("real.cfg"), dir.file("link.cfg"));
    ASSERT_TRUE(replaceFileContents(dir.file("link.cfg"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.cfg")));
    EXPECT_EQ(readFileBytes(dir.file("real.cfg")), "new");
}

TEST(ReplaceFileContents, FailsWithoutTouchingWhatIsThere) {
    TempDir dir;
    fs::create_directory(dir.file("folder"));
    EXPECT_FALSE(replaceFileContents(dir.file("folder"), "x"));
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_FALSE(replaceFileContents(dir.file("missing/x.cfg"), "x"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

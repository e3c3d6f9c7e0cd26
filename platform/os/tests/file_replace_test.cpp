#include "file_replace.h"
#include "file_size_limit.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

std::ptrdiff_t entryCount(const fs::path& directory) {
    // Counts the entries of one directory, without descending into subdirectories.
    return std::distance(fs::directory_iterator(directory), fs::directory_iterator());
}

// Files a user may keep beside the configuration; a save leaves them as they are.
struct Neighbour {
    const char* what;
    void (*make)(const std::string& file);
};

const Neighbour NEIGHBOURS[] = {
    {"<file>.tmp as a hard link of the file",
     [](const std::string& file) { fs::create_hard_link(file, file + ".tmp"); }},
    {"a foreign <file>.tmp", [](const std::string& file) { writeFileBytes(file + ".tmp", "the user's own notes"); }},
};

}  // namespace

TEST(ReplaceFileContents, CreatesAndReplaces) {
    TempDir dir;
    const std::string name = dir.file("a.cfg");
    ASSERT_TRUE(replaceFileContents(name, "first"));
    EXPECT_EQ(readFileBytes(name), "first");
    // The NUL and newline bytes must survive, so the length is given explicitly.
    ASSERT_TRUE(replaceFileContents(name, std::string("\0\n", 2)));
    EXPECT_EQ(readFileBytes(name), std::string("\0\n", 2));
    // Only a.cfg remains, so no temporary file is left after the replacement.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileContents, KeepsPermissionsOfTheEarlierFile) {
    TempDir dir;
    const std::string name = dir.file("private.cfg");
    writeFileBytes(name, "old");
    // The bits are 0600; a replacement must keep them rather than take the umask's.
    fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(replaceFileContents(name, "new"));
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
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
    // A directory at the name is refused and stays a directory. A missing parent fails without
    // creating anything, so folder is the only entry.
    EXPECT_FALSE(replaceFileContents(dir.file("folder"), "x"));
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_FALSE(replaceFileContents(dir.file("missing/x.cfg"), "x"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileContents, LeavesTheFilesBesideItAloneWhetherTheWriteSucceedsOrFails) {
    for (const Neighbour& neighbour : NEIGHBOURS) {
        for (bool writeFails : {false, true}) {
            SCOPED_TRACE(std::string(neighbour.what) + (writeFails ? ", write fails" : ", write succeeds"));
            TempDir dir;
            const std::string name = dir.file("a.cfg");
            writeFileBytes(name, "earlier");
            neighbour.make(name);
            const std::string besideBefore = readFileBytes(name + ".tmp");
            bool replaced;
            {
                std::optional<FileSizeLimit> fullDisk;
                // With writeFails, a FileSizeLimit of 4 lives only for this call, and the call is
                // expected to fail. The block ends the limit before the checks read the files.
                if (writeFails) fullDisk.emplace(4);
                replaced = replaceFileContents(name, "the new configuration");
            }
            EXPECT_EQ(replaced, !writeFails);
            EXPECT_EQ(readFileBytes(name), writeFails ? "earlier" : "the new configuration");
            EXPECT_EQ(readFileBytes(name + ".tmp"), besideBefore);
            // The count is exactly a.cfg and a.cfg.tmp, after success and failure alike.
            EXPECT_EQ(entryCount(dir.path()), 2);
        }
    }
}

TEST(ReplaceFileContents, LeavesAFileItsOwnerMadeReadOnly) {
    TempDir dir;
    const std::string name = dir.file("a.cfg");
    writeFileBytes(name, "earlier");
    // The bits are 0440, with no write bit for the owner, so the replacement must fail rather than
    // change the bits itself.
    fs::permissions(name, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(replaceFileContents(name, "new"));
    EXPECT_EQ(readFileBytes(name), "earlier");
    EXPECT_EQ(fs::status(name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(entryCount(dir.path()), 1);
}

TEST(ReplaceFileContents, ReplacesTheFileALinkNamesInItsOwnDirectory) {
    TempDir dir;
    fs::create_directory(dir.file("real"));
    fs::create_directory(dir.file("links"));
    const std::string real = dir.file("real/a.cfg");
    writeFileBytes(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The relative link resolves from links/, so the new contents must reach real/a.cfg with its
    // 0640 kept. The link must stay as it is, and neither directory may gain an entry.
    fs::create_symlink("../real/a.cfg", dir.file("links/a.cfg"));
    ASSERT_TRUE(replaceFileContents(dir.file("links/a.cfg"), "new"));
    EXPECT_EQ(fs::read_symlink(dir.file("links/a.cfg")), "../real/a.cfg");
    EXPECT_EQ(readFileBytes(real), "new");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(entryCount(dir.file("real")), 1);
    EXPECT_EQ(entryCount(dir.file("links")), 1);
}

TEST(ReplaceFileContents, NewFileGetsTheUmasksPermissions) {
    TempDir dir;
    // The mask 027 clears group write and all bits for others, so the new file gets 0666 & ~027 =
    // 0640. The umask is put back before any assertion can end the test.
    const mode_t previous = umask(027);
    const bool created = replaceFileContents(dir.file("a.cfg"), "new");
    umask(previous);
    ASSERT_TRUE(created);
    EXPECT_EQ(fs::status(dir.file("a.cfg")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

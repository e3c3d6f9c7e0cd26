#include "named_lock.h"

#include "temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

class NamedLockTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("TULM_LOCK_DIR", dir.path().c_str(), 1); }
    void TearDown() override { unsetenv("TULM_LOCK_DIR"); }
    TempDir dir;
};

}  // namespace

TEST_F(NamedLockTest, LivesInTheLockDirectory) {
    EXPECT_EQ(NamedLock::filePath("\\SEM32\\TULMEX"), dir.file("SEM32_TULMEX.lock"));
}

TEST_F(NamedLockTest, OneHolderAtATime) {
    NamedLock first("\\SEM32\\TULMEX");
    NamedLock second("\\SEM32\\TULMEX");
    ASSERT_EQ(first.open(), NamedLock::OpenResult::Opened);
    ASSERT_EQ(second.open(), NamedLock::OpenResult::Opened);
    EXPECT_TRUE(std::filesystem::exists(dir.file("SEM32_TULMEX.lock")));
    EXPECT_TRUE(first.tryAcquire());
    EXPECT_FALSE(second.tryAcquire());
    first.release();
    EXPECT_TRUE(second.tryAcquire());
}

TEST_F(NamedLockTest, ClosingFreesTheLock) {
    {
        NamedLock first("\\SEM32\\TULMEX");
        ASSERT_EQ(first.open(), NamedLock::OpenResult::Opened);
        ASSERT_TRUE(first.tryAcquire());
    }
    NamedLock second("\\SEM32\\TULMEX");
    ASSERT_EQ(second.open(), NamedLock::OpenResult::Opened);
    EXPECT_TRUE(second.tryAcquire());
}

TEST_F(NamedLockTest, DoesNotFollowALink) {
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("SEM32_TULMEX.lock"));
    NamedLock lock("\\SEM32\\TULMEX");
    EXPECT_EQ(lock.open(), NamedLock::OpenResult::OpenFailed);
    EXPECT_EQ(lock.errorNumber(), ELOOP);
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
}

TEST_F(NamedLockTest, CreateFailsInAMissingDirectory) {
    setenv("TULM_LOCK_DIR", dir.file("missing").c_str(), 1);
    NamedLock lock("\\SEM32\\TULMEX");
    EXPECT_EQ(lock.open(), NamedLock::OpenResult::CreateFailed);
    EXPECT_EQ(lock.errorNumber(), ENOENT);
}

// Move and Copy into an area on a real file system that fills up during the
// run: a small tmpfs, mounted by the test (it needs root; without the right
// to mount, the test is skipped). The run reports the failure, loses
// nothing and reports nothing that was not written; once there is room
// again, the bases take a further message and a second run finishes the job.
#include "job_run_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// A tmpfs of `kilobytes` mounted on `directory` while the object lives.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& directory, int kilobytes) : directory_(directory) {
        std::filesystem::create_directories(directory);
        std::string options = "size=" + std::to_string(kilobytes) + "k";
        mounted_ = mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) == 0;
        error_ = errno;
    }
    ~SmallFileSystem() {
        if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    std::string error() const { return std::strerror(error_); }

    // Fills the file system with a file, leaving `pages` pages of 4 KB free.
    bool fillLeaving(int pages) {
        filler_ = directory_ + "/filler";
        int descriptor = open(filler_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (descriptor < 0) return false;
        const std::string chunk(4096, 'f');
        off_t size = 0;
        while (write(descriptor, chunk.data(), chunk.size()) == static_cast<ssize_t>(chunk.size())) size += 4096;
        bool left = ftruncate(descriptor, std::max<off_t>(0, size - 4096 * pages)) == 0;
        close(descriptor);
        return left;
    }
    void makeRoom() { std::remove(filler_.c_str()); }

private:
    std::string directory_;
    std::string filler_;
    bool mounted_ = false;
    int error_ = 0;
};

class FullDisk : public ::testing::TestWithParam<Scenario> {};

TEST_P(FullDisk, ReportsTheFailureAndLosesNothing) {
    ApiInfo info;
    info.defaultZone = 2;
    startMessageApi(info);
    JobRunCheck check(GetParam(), "full/dst");
    Node node;
    check.makeNode(node, false);
    SmallFileSystem disk(node.file("full"), 256);
    if (!disk.mounted())
        GTEST_SKIP() << "no small file system for the test: mounting a tmpfs fails (" << disk.error() << ")";
    check.makeDestination(node);
    ASSERT_TRUE(disk.fillLeaving(1));

    std::ostringstream failures;
    RunResult run = check.run(node);
    check.checkRun(node, run, true, false, failures);
    EXPECT_TRUE(check.hasFailureLines(readFileBytes(node.file("tulm2.log")))) << "the file system did not fill up";
    disk.makeRoom();
    check.appendAndRunAgain(node, failures);
    EXPECT_TRUE(failures.str().empty()) << failures.str();
}

std::vector<Scenario> fullDiskScenarios() {
    const JobTraits& move = JOBS[0];
    const JobTraits& copy = JOBS[1];
    return {{&move, AREA_FORMAT_SQUISH, AREA_FORMAT_SQUISH, "full"},
            {&move, AREA_FORMAT_MSG, AREA_FORMAT_MSG, "full"},
            {&copy, AREA_FORMAT_MSG, AREA_FORMAT_SQUISH, "full"},
            {&copy, AREA_FORMAT_SQUISH, AREA_FORMAT_MSG, "full"}};
}

INSTANTIATE_TEST_SUITE_P(MoveAndCopy, FullDisk, ::testing::ValuesIn(fullDiskScenarios()), scenarioName);

}  // namespace

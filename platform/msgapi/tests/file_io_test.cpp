// The fault-injection point of the library's file layer: the environment
// form as a child process sees it, and the in-process form.
#include "file_io.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Four one-byte writes at offsets 0 to 3, so a run with no fault leaves the data file holding
// "xxxx" and the report "ok ok ok ok ".
constexpr int CALLS = 4;

// One line per call: "ok" or the errno name of the failure.
std::string tryCalls(const std::string& file) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    std::string results;
    // Each call writes one 'x' at the offset equal to its index, so a failed call leaves a gap at
    // exactly that offset.
    for (int call = 0; call < CALLS; ++call) {
        // Cleared so that a failure is named only by the errno its own call set; anything other
        // than ENOSPC or EIO is reported as "other".
        errno = 0;
        bool ok = writeFileAt(fd, "x", 1, static_cast<std::uint64_t>(call));
        results += ok ? "ok" : errno == ENOSPC ? "ENOSPC" : errno == EIO ? "EIO" : "other";
        results += ' ';
    }
    ::close(fd);
    return results;
}

// What the parent learns from one child: whether SIGKILL ended it, the reported call results, the
// data file's bytes, and whether the file named by TULM_FAULT_MARK came to exist, which the cases
// expect exactly when a fault fired.
struct ChildResult {
    bool killed = false;
    std::string calls;
    std::string written;
    bool marked = false;
};

// Runs the calls in a fresh process (the environment is read once per
// process) with TULM_FAULT set to `fault`.
ChildResult runChild(const TempDir& dir, const char* fault) {
    std::string file = dir.file("data");
    std::string report = dir.file("report");
    std::string mark = dir.file("mark");
    // The three files are removed first so that a case never sees the data, report or mark of the
    // case before it; removing a missing file is no error.
    std::filesystem::remove(file);
    std::filesystem::remove(report);
    std::filesystem::remove(mark);
    // The child sets the variables before exec so the fresh image reads them at its start, sends
    // its stdout into the report file, and reruns this test binary with only
    // FileIoChild.MakesCalls selected; _exit(127) is reached only if exec fails.
    pid_t child = fork();
    if (child == 0) {
        ::setenv("TULM_FAULT", fault, 1);
        ::setenv("TULM_FAULT_MARK", mark.c_str(), 1);
        ::setenv("TULM_FILE_IO_CHILD", file.c_str(), 1);
        int out = ::open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        ::dup2(out, 1);
        ::execl("/proc/self/exe", "file_io_child", "--gtest_filter=FileIoChild.MakesCalls", "--gtest_brief=1",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ChildResult result;
    // A kill fault shows as death by SIGKILL; then no "calls: " line is ever printed, so calls
    // stays empty.
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    std::ifstream in(report);
    std::string line;
    // Only the line starting with "calls: " counts; substr(7) drops that seven-character prefix
    // and keeps the results.
    while (std::getline(in, line))
        if (line.rfind("calls: ", 0) == 0) result.calls = line.substr(7);
    std::ifstream data(file);
    std::stringstream bytes;
    bytes << data.rdbuf();
    result.written = bytes.str();
    result.marked = std::filesystem::exists(mark);
    return result;
}

}  // namespace

// The body of the child process; does nothing in an ordinary run.
TEST(FileIoChild, MakesCalls) {
    // Only runChild sets this variable, to the data file's path, so its absence marks an ordinary
    // run of the suite.
    const char* file = std::getenv("TULM_FILE_IO_CHILD");
    if (!file) GTEST_SKIP() << "runs only as the child of FileFault tests";
    std::string results = tryCalls(file);
    std::printf("calls: %s\n", results.c_str());
}

// Worked cases: kill:3 dies at the third write after two succeeded, leaving "xx"; enospc:2 fails
// the second call and every one after it; eio:2 fails only the second, so offset 1 stays a zero
// byte between the x's. A count past the four calls, a zero or malformed count, an unknown kind
// and an empty value all set no fault and leave no mark.
TEST(FileFault, EnvironmentSetsTheFaultAtTheKthCall) {
    TempDir dir;
    struct Case {
        const char* fault;
        bool killed;
        const char* calls;
        std::string written;
        bool marked;
    } cases[] = {
        {"kill:3", true, "", "xx", true},
        {"kill:1", true, "", "", true},
        {"enospc:2", false, "ok ENOSPC ENOSPC ENOSPC ", "x", true},
        {"eio:2", false, "ok EIO ok ok ", std::string("x\0xx", 4), true},
        {"eio:9", false, "ok ok ok ok ", "xxxx", false},
        {"kill:0", false, "ok ok ok ok ", "xxxx", false},
        {"kill:", false, "ok ok ok ok ", "xxxx", false},
        {"kill:2x", false, "ok ok ok ok ", "xxxx", false},
        {"crash:2", false, "ok ok ok ok ", "xxxx", false},
        {"", false, "ok ok ok ok ", "xxxx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ChildResult result = runChild(dir, c.fault);
        EXPECT_EQ(result.killed, c.killed);
        EXPECT_EQ(result.calls, c.calls);
        EXPECT_EQ(result.marked, c.marked);
        EXPECT_EQ(result.written, c.written);
    }
}

// Writes, links, unlinks and truncations all count toward the fault: the write and the link are
// calls 1 and 2, so the first unlink, call 3, fails with EIO and leaves the link in place, and the
// calls after it succeed. Five calls are counted in all, and setting NONE puts the count back to
// zero.
TEST(FileFault, InProcessFormCountsEveryKindOfCall) {
    TempDir dir;
    std::string file = dir.file("data");
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    setFileFault(FileFault::IO_ERROR, 3);
    EXPECT_TRUE(writeFileAt(fd, "abc", 3, 0));
    EXPECT_TRUE(linkFile(AT_FDCWD, file.c_str(), AT_FDCWD, (file + ".link").c_str()));
    EXPECT_FALSE(fileFaultFired());
    errno = 0;
    EXPECT_FALSE(unlinkFile(AT_FDCWD, (file + ".link").c_str()));
    EXPECT_EQ(errno, EIO);
    EXPECT_TRUE(fileFaultFired());
    EXPECT_TRUE(std::filesystem::exists(file + ".link"));
    EXPECT_TRUE(truncateFile(fd, 1));
    EXPECT_TRUE(unlinkFile(AT_FDCWD, (file + ".link").c_str()));
    EXPECT_EQ(fileCallCount(), 5u);
    EXPECT_EQ(std::filesystem::file_size(file), 1u);
    setFileFault(FileFault::NONE, 0);
    EXPECT_EQ(fileCallCount(), 0u);
    ::close(fd);
}

// Fault injection into the calls of file_io.h, built into the test form of
// the library only.
#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// The shared fault plan: which fault to inject, the file call number at which it starts, the calls
// counted so far, whether it has fired, and an optional path to create when it fires.
struct FaultState {
    FileFault fault = FileFault::NONE;
    std::uint64_t at = 0;
    std::uint64_t calls = 0;
    bool fired = false;
    std::string mark;
};

// "kill:K", "enospc:K" or "eio:K" with K >= 1; NONE otherwise.
void parseFault(const char* text, FaultState& state) {
    // K must be all digits, fit in 64 bits and be nonzero. Any other text leaves state as it was.
    static const struct {
        const char* prefix;
        FileFault fault;
    } kinds[] = {{"kill:", FileFault::KILL}, {"enospc:", FileFault::NO_SPACE}, {"eio:", FileFault::IO_ERROR}};
    if (!text) return;
    for (const auto& kind : kinds) {
        std::size_t length = std::strlen(kind.prefix);
        if (std::strncmp(text, kind.prefix, length) != 0) continue;
        const char* digits = text + length;
        char* end = nullptr;
        errno = 0;
        unsigned long long at = std::strtoull(digits, &end, 10);
        // The first-character check rejects an empty number, signs and leading spaces, all of
        // which strtoull would otherwise accept.
        if (*digits < '0' || *digits > '9' || *end != '\0' || errno != 0 || at == 0) return;
        state.fault = kind.fault;
        state.at = at;
        return;
    }
}

FaultState& faultState() {
    // Read once from the environment on first use; setFileFault and setTornWrite later overwrite
    // parts of it.
    static FaultState state = [] {
        FaultState read;
        parseFault(std::getenv("TULM_FAULT"), read);
        if (const char* mark = std::getenv("TULM_FAULT_MARK")) read.mark = mark;
        return read;
    }();
    return state;
}

void createMark(const FaultState& state) {
    if (state.mark.empty()) return;
    // The mark file is created before the fault acts, so its existence survives a KILL fault.
    int fd = ::open(state.mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) ::close(fd);
}

struct TornWrite {
    std::uint64_t call = 0;
    std::uint64_t pages = 0;
};

TornWrite& tornWrite() {
    static TornWrite torn;
    return torn;
}

constexpr std::uint64_t PAGE_SIZE_CUT = 4096;

}  // namespace

// Counts every file call. Before call number at, nothing happens; on that call the mark is made
// and the fault fires. KILL then ends the process. NO_SPACE fails this call and every later one
// with ENOSPC. IO_ERROR fails only that one call, with EIO.
bool fileCallMayProceed() {
    FaultState& state = faultState();
    ++state.calls;
    if (state.fault == FileFault::NONE || state.calls < state.at) return true;
    bool firesNow = state.calls == state.at;
    if (firesNow) {
        state.fired = true;
        createMark(state);
    }
    switch (state.fault) {
    case FileFault::KILL:
        if (firesNow) std::raise(SIGKILL);
        return true;
    case FileFault::NO_SPACE: errno = ENOSPC; return false;
    case FileFault::IO_ERROR:
        if (!firesNow) return true;
        errno = EIO;
        return false;
    default: return true;
    }
}

void setFileFault(FileFault fault, std::uint64_t call) {
    FaultState& state = faultState();
    // A call number of 0 switches faults off. The counter restarts so that at counts from now.
    state.fault = call == 0 ? FileFault::NONE : fault;
    state.at = call;
    state.calls = 0;
    state.fired = false;
}

void setTornWrite(std::uint64_t call, std::uint64_t pages) {
    tornWrite() = {call, pages};
    // Resets the shared counter that tearWriteWhenDue compares against torn.call.
    faultState().calls = 0;
}

void tearWriteWhenDue(int fd, const void* bytes, std::size_t length, std::uint64_t offset) {
    const TornWrite& torn = tornWrite();
    // Acts only on the file call whose number, as counted by fileCallMayProceed, equals torn.call.
    if (torn.call == 0 || faultState().calls != torn.call) return;
    // The cut runs from offset to the end of the page that lies pages pages past the one holding
    // offset. For example, offset 5000 with pages 1 gives (1+1)*4096-5000 = 3192 bytes written.
    std::uint64_t cut = (offset / PAGE_SIZE_CUT + torn.pages) * PAGE_SIZE_CUT - offset;
    ssize_t stored =
        ::pwrite(fd, bytes, static_cast<std::size_t>(std::min<std::uint64_t>(cut, length)), static_cast<off_t>(offset));
    static_cast<void>(stored);
    // The process is killed right after the partial write, which leaves a torn file behind.
    std::raise(SIGKILL);
}

std::uint64_t fileCallCount() { return faultState().calls; }

bool fileFaultFired() { return faultState().fired; }

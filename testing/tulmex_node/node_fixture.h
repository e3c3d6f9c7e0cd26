// A node in a temporary directory for running tulmex: squish.cfg, message
// areas made with the message-base library, and a configuration file written
// with the model's record writers.
#pragma once

#include "byte_order.h"
#include "config_model.h"
#include "msgapi.h"
#include "temp_dir.h"
#include "tulmex_runner.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

struct TestMessage {
    std::string fromName;
    std::string origin;
    std::string toName;
    std::string destination;
    std::string subject;
    std::string text = "Hello\r";
};

// A configuration file: the magic, the two header lines, then records.
class ConfigFileBuilder {
public:
    ConfigFileBuilder(const std::string& sysopName, const std::string& squishCfgPath,
                      std::uint32_t magic = CONFIG_MAGIC) {
        unsigned char bytes[4];
        encodeUInt32(bytes, magic);
        out_.write(reinterpret_cast<char*>(bytes), 4);
        writeLine(out_, sysopName);
        writeLine(out_, squishCfgPath);
    }
    template <class Record>
    ConfigFileBuilder& record(int tag, const Record& body) {
        out_.put(static_cast<char>(tag));
        body.writeTo(out_);
        return *this;
    }
    ConfigFileBuilder& logFile(const std::string& name) {
        out_.put(static_cast<char>(TAG_LOG_FILE));
        writeLine(out_, name);
        return *this;
    }
    ConfigFileBuilder& raw(const std::string& bytes) {
        out_ << bytes;
        return *this;
    }
    // An area group with its member tags.
    ConfigFileBuilder& group(const std::string& name, AreaGroupKind kind, const std::vector<std::string>& members) {
        AreaGroup* group = newRecord<AreaGroup>(false);
        group->name = name;
        group->kind = kind;
        for (const std::string& member : members) appendMember(*group)->tag = member;
        record(TAG_AREA_GROUP, *group);
        freeRecord(group);
        return *this;
    }
    std::string bytes() const { return out_.str(); }

private:
    std::ostringstream out_;
};

// The squish.cfg line of the area `tag` at `path`: an echo area in Squish
// form, a netmail area in *.MSG form.
inline std::string areaLine(const std::string& tag, const std::string& path, std::int16_t format) {
    return std::string(format == AREA_FORMAT_SQUISH ? "EchoArea " : "NetArea ") + tag + " " + path +
           (format == AREA_FORMAT_SQUISH ? " -$\n" : "\n");
}

// A Kill job with every criterion open ("*"), priority 5.
inline KillJob killJob(const std::string& comment, const std::string& source) {
    KillJob job;
    job.comment = comment;
    job.source = source;
    job.fromName = "*";
    job.toName = "*";
    job.fromAddress = parseAddress("*");
    job.toAddress = parseAddress("*");
    job.subject = "*";
    job.priority = 5;
    return job;
}

inline JobException openException() {
    JobException exception;
    exception.setDefaults();
    return exception;
}

inline MessageHeader headerOf(const TestMessage& message) {
    MessageHeader header;
    std::strncpy(header.fromName, message.fromName.c_str(), sizeof header.fromName - 1);
    std::strncpy(header.toName, message.toName.c_str(), sizeof header.toName - 1);
    std::strncpy(header.subject, message.subject.c_str(), sizeof header.subject - 1);
    header.origin = parseAddress(message.origin);
    header.destination = parseAddress(message.destination);
    header.attributes = ATTR_LOCAL;
    std::memcpy(header.dateText, "05 Mar 96  21:07:45", 20);
    return header;
}

// Creates the area at `path` (when missing) and appends the messages.
inline void writeArea(const std::string& path, std::int16_t format, const std::vector<TestMessage>& messages) {
    std::unique_ptr<AreaHandle> area = openMessageArea(path.c_str(), AREA_CREATE, format);
    ASSERT_TRUE(area) << path;
    for (const TestMessage& message : messages) {
        std::unique_ptr<MessageHandle> handle = area->openMessage(OPEN_CREATE, 0);
        ASSERT_TRUE(handle);
        MessageHeader header = headerOf(message);
        auto length = static_cast<std::uint32_t>(message.text.size());
        ASSERT_EQ(handle->writeMessage(0, &header, message.text.data(), length, length, 0, nullptr), 0);
        ASSERT_EQ(handle->closeMessage(), 0);
    }
    ASSERT_EQ(area->closeMessageArea(), 0);
}

// The subjects of the area's messages, in number order.
inline std::vector<std::string> areaSubjects(const std::string& path, std::int16_t format) {
    std::vector<std::string> subjects;
    std::unique_ptr<AreaHandle> area = openMessageArea(path.c_str(), AREA_EXISTING, format);
    if (!area) return {"<no area>"};
    area->setCurrentMessage(0);
    while (area->currentMessage() < area->highestMessage()) {
        std::unique_ptr<MessageHandle> message = area->openMessage(OPEN_READ, MESSAGE_NEXT);
        if (!message) return {"<unreadable>"};
        MessageHeader header;
        message->readMessage(&header, 0, 0, nullptr, 0, nullptr);
        message->closeMessage();
        subjects.emplace_back(header.subject, strnlen(header.subject, sizeof header.subject));
    }
    area->closeMessageArea();
    return subjects;
}

// Holds the base lock of the Squish area at `path` (a write lock on byte 0 of
// its .sqd) while it lives: other processes still read the area, but their
// changes to it wait for the lock and then fail. The test process must not
// open the area meanwhile, since closing any descriptor of the file drops the lock.
// Programs started meanwhile wait for a lock for one second, not a minute.
class SquishLockHolder {
public:
    explicit SquishLockHolder(const std::string& path)
        : descriptor_(open((path + ".sqd").c_str(), O_RDWR | O_CLOEXEC)) {
        setenv("TULM_LOCK_WAIT_SECONDS", "1", 1);
        struct flock request {};
        request.l_type = F_WRLCK;
        request.l_whence = SEEK_SET;
        request.l_start = 0;
        request.l_len = 1;
        locked_ = descriptor_ >= 0 && fcntl(descriptor_, F_SETLK, &request) == 0;
    }
    ~SquishLockHolder() {
        unsetenv("TULM_LOCK_WAIT_SECONDS");
        if (descriptor_ >= 0) close(descriptor_);
    }
    SquishLockHolder(const SquishLockHolder&) = delete;
    SquishLockHolder& operator=(const SquishLockHolder&) = delete;

    bool locked() const { return locked_; }

private:
    int descriptor_;
    bool locked_ = false;
};

// Whether a process waits in the kernel for a lock on the file at `path`
// (flock or fcntl): a blocked request in /proc/locks.
inline bool lockWaitedFor(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return false;
    char file[64];
    std::snprintf(file, sizeof file, " %02x:%02x:%lu ", major(status.st_dev), minor(status.st_dev),
                  static_cast<unsigned long>(status.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find(" -> ") != std::string::npos && line.find(file) != std::string::npos) return true;
    return false;
}

// The log with every log stamp checked and replaced by "@ ".
inline std::string unstamped(const std::string& log) {
    static const std::regex stamp("[0-3][0-9]\\.[01][0-9]\\.[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] : ");
    std::string result;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() >= 20 && std::regex_match(line.substr(0, 20), stamp)) line = "@ " + line.substr(20);
        result += line + "\n";
    }
    return result;
}

class Node {
public:
    Node() { std::filesystem::create_directory(dir.file("mail")); }

    std::string path() const { return dir.path().string(); }
    std::string file(const std::string& name) const { return dir.file(name); }

    void writeSquishCfg(const std::string& text) { writeFileBytes(dir.file("squish.cfg"), text); }
    void writeConfig(const ConfigFileBuilder& config) { writeFileBytes(dir.file("tulm2.cfg"), config.bytes()); }
    // A configuration with the node's directory as the squish.cfg directory.
    ConfigFileBuilder config(const std::string& sysopName = "Joe Sysop") const {
        return ConfigFileBuilder(sysopName, path());
    }

    RunResult run(std::vector<std::string> switches, const RunOptions& options = {}) const {
        switches.insert(switches.begin(), "tulm2.cfg");
        return runTulmex(path(), switches, options);
    }
    std::string log(const std::string& name = "tulm2.log") const { return unstamped(readFileBytes(dir.file(name))); }

    TempDir dir;
};

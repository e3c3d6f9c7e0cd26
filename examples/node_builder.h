// Building blocks of a node on disk: message areas filled through the
// message-base library, the tosser's squish.cfg and the binary configuration
// file written with the model's record writers. The example node, the
// executor's tests and the benchmarks build their nodes with them.
#pragma once

#include "config_file.h"
#include "config_lists.h"
#include "config_records.h"
#include "dos_date.h"
#include "msgapi.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// A message as it is stored: header, control text and text.
struct NodeMessage {
    MessageHeader header;
    std::string control;
    std::string text;
};

// A header with the given names, addresses, subject and attributes, written
// and arrived at `written`.
MessageHeader messageHeader(const IString& fromName, const FidoAddress& origin, const IString& toName,
                            const FidoAddress& destination, const IString& subject, std::uint32_t attributes,
                            const DateTimeParts& written);

// Appends the messages to the area at `path` (created when missing). False
// when the area does not open or a message is not written.
bool appendMessages(const std::string& path, std::int16_t format, const std::vector<NodeMessage>& messages);

// Writes a configuration file record by record: the magic and the two header
// lines first, then each record behind its tag byte.
class ConfigFileWriter {
public:
    ConfigFileWriter(const std::string& fileName, const IString& sysopName, const IString& squishCfgPath);

    template <class Record>
    void record(int tag, const Record& record) {
        out_.put(static_cast<char>(tag));
        record.writeTo(out_);
    }
    void logFile(const IString& name);
    // Whether every byte reached the file.
    bool close();

private:
    std::ofstream out_;
};

// A job of type Job with its defaults and the given source and priority.
template <class Job>
Job defaultJob(const IString& comment, const IString& source, std::int32_t priority) {
    Job job;
    job.setDefaults();
    job.comment = comment;
    job.source = source;
    job.priority = priority;
    return job;
}

// An area group of `kind` with the given members, ready for ConfigFileWriter.
// It owns the group and its member list.
class GroupRecord {
public:
    GroupRecord(const IString& name, AreaGroupKind kind, const std::vector<IString>& members);
    ~GroupRecord();
    GroupRecord(const GroupRecord&) = delete;
    GroupRecord& operator=(const GroupRecord&) = delete;

    void writeTo(std::ostream& out) const { group_->writeTo(out); }

private:
    AreaGroup* group_;
};

// The records of a configuration: five kinds of job, the exceptions every job
// owns, the area groups and the area-tag nodes. Records are plain classes with
// explicit list links; a record's destruction frees only its own texts, never
// a list it heads (the list operations of config_lists.h do that).
//
// A new record has empty texts and every other field 0; setDefaults, a
// reader, a copy or the list operation that links it gives the rest.
#pragma once

#include "fido_address.h"
#include "istring.h"

#include <cstdint>
#include <iosfwd>

// Which record a record is, for whoever keeps a reference across changes of
// its list: unique among the records of a run, also after a record is freed
// and its memory reused. A copy of a record is a record of its own, and an
// assignment between records keeps each one's identity.
class RecordIdentity {
public:
    RecordIdentity() : value_(next()) {}
    RecordIdentity(const RecordIdentity&) : value_(next()) {}
    RecordIdentity& operator=(const RecordIdentity&) { return *this; }

    std::uint64_t value() const { return value_; }
    bool operator==(const RecordIdentity& other) const { return value_ == other.value_; }
    bool operator!=(const RecordIdentity& other) const { return value_ != other.value_; }

private:
    static std::uint64_t next();

    std::uint64_t value_;
};

// Kinds of a Copy job's destination.
constexpr std::int32_t DESTINATION_AREA = 2;  // `destination` is an area tag
constexpr std::int32_t DESTINATION_FILE = 4;  // `destination` is a report file name

// Kinds of an area group.
using AreaGroupKind = std::uint8_t;
constexpr AreaGroupKind GROUP_ALL_SELECTED = 0;
constexpr AreaGroupKind GROUP_ECHOS_WITHOUT = 1;
constexpr AreaGroupKind GROUP_NETMAIL_WITHOUT = 2;
constexpr AreaGroupKind GROUP_AREAS_WITHOUT = 3;

// One exception of a job: messages it matches are left alone by the job.
// The same record serves all five job types.
struct JobException {
    IString fromName;
    IString toName;
    FidoAddress fromAddress{};
    FidoAddress toAddress{};
    IString subject;
    std::int32_t fromSysop = 0;
    std::int32_t toSysop = 0;
    RecordIdentity identity;
    JobException* prev = nullptr;
    JobException* next = nullptr;

    void setDefaults();
    // Copies the data fields of `source`; this record's links stay.
    void assign(const JobException& source);
    void readFrom(std::istream& in);
    void writeTo(std::ostream& out) const;
};

// What the five job records share: the seven criteria fields, the priority
// and the job's exception list (first and end entry), and the behaviour built
// on them. `Job` is the job record itself.
template <class Job>
struct JobCommon {
    IString comment;
    IString source;  // an area tag, or "[" + group name + "]"
    IString fromName;
    IString toName;
    FidoAddress fromAddress{};
    FidoAddress toAddress{};
    IString subject;
    std::int32_t priority = 0;  // 1..9, 9 runs first
    JobException* exceptionFirst = nullptr;
    JobException* exceptionEnd = nullptr;
    RecordIdentity identity;
    Job* prev = nullptr;
    Job* next = nullptr;

    // This job, freshly created with only its exception end entry, becomes a
    // copy of `source`: every data field, a copy of each exception, and the
    // exception end entry's data. Links stay.
    void copyJob(const Job& source);
    // Reads one record body (the tag already consumed) into this job.
    void readFrom(std::istream& in);
    // Writes this job's record body; the caller writes the tag.
    void writeTo(std::ostream& out) const;

protected:
    // The defaults of the seven common fields and the priority.
    void setCommonDefaults();
};

struct KillJob : JobCommon<KillJob> {
    void setDefaults();
};

struct MoveJob : JobCommon<MoveJob> {
    IString destination;  // area that receives the moved message

    void setDefaults();
};

struct CopyJob : JobCommon<CopyJob> {
    std::int32_t unreceivedOnly = 0;
    std::int32_t setReceived = 0;
    std::int32_t destinationKind = 0;  // DESTINATION_AREA or DESTINATION_FILE
    IString destination;

    void setDefaults();
};

struct RejectJob : JobCommon<RejectJob> {
    IString destination;  // area that receives the reject notice
    std::int32_t killSent = 0;
    std::int32_t crash = 0;
    std::int32_t hold = 0;
    std::int32_t isPrivate = 0;
    std::int32_t textOnTop = 0;  // nonzero: appendText before the quoted message
    IString appendText;

    void setDefaults();
};

struct ForwardJob : JobCommon<ForwardJob> {
    std::int32_t unreceivedOnly = 0;
    std::int32_t setReceived = 0;
    std::int32_t directForward = 0;  // keep the sender of the forwarded message
    IString destination;
    IString forwardToName;
    FidoAddress forwardToAddress{};
    std::int32_t killSent = 0;
    std::int32_t crash = 0;
    std::int32_t hold = 0;
    std::int32_t isPrivate = 0;
    std::int32_t textOnTop = 0;
    IString appendText;

    void setDefaults();
};

// An area tag: a node of the area list and of every group's member list.
struct AreaListNode {
    IString tag;
    AreaListNode* next = nullptr;
};

// A named set of areas: the members, or every area of a kind except them.
struct AreaGroup {
    IString name;
    AreaListNode* memberFirst = nullptr;
    AreaListNode* memberEnd = nullptr;
    AreaGroupKind kind = GROUP_ALL_SELECTED;
    RecordIdentity identity;
    AreaGroup* next = nullptr;
    AreaGroup* prev = nullptr;

    void readFrom(std::istream& in);
    void writeTo(std::ostream& out) const;
};

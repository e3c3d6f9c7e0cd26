// The body of every record of the configuration file, written down once for
// the reader and the writer: the fixed part field by field in file order,
// then the lines. `Io` is a field reader or writer; `Record` the record,
// const when writing.
#pragma once

#include "byte_order.h"
#include "config_file.h"
#include "config_records.h"

#include <type_traits>

// An ADDRESS item: the stored form of fido_address.h.
constexpr int ADDRESS_BYTES = FIDO_ADDRESS_BYTES;

// Forwards to encodeFidoAddress; `bytes` must have room for ADDRESS_BYTES bytes.
inline void encodeAddress(unsigned char* bytes, const FidoAddress& address) { encodeFidoAddress(bytes, address); }

inline FidoAddress decodeAddress(const unsigned char* bytes) { return decodeFidoAddress(bytes); }

// These five lines appear in every job record in this order. Each job layout puts them after its
// fixed fields and before its own lines, so reordering them changes the format of every job tag.
template <class Io, class Job>
void commonLines(Io& io, Job& job) {
    io.line(job.comment);
    io.line(job.source);
    io.line(job.fromName);
    io.line(job.toName);
    io.line(job.subject);
}

// A kill record is two addresses and a priority, then the common lines. Unlike a move record, it
// has no destination line.
template <class Io, class Job>
void recordLayout(Io& io, Job& job, const KillJob*) {
    io.address(job.fromAddress);
    io.address(job.toAddress);
    io.number(job.priority);
    commonLines(io, job);
}

template <class Io, class Job>
void recordLayout(Io& io, Job& job, const MoveJob*) {
    io.address(job.fromAddress);
    io.address(job.toAddress);
    io.number(job.priority);
    commonLines(io, job);
    io.line(job.destination);
}

// Here destinationKind comes before priority, unlike in move and kill. Each io.number call must
// follow file order exactly.
template <class Io, class Job>
void recordLayout(Io& io, Job& job, const CopyJob*) {
    io.address(job.fromAddress);
    io.address(job.toAddress);
    io.number(job.destinationKind);
    io.number(job.priority);
    io.number(job.unreceivedOnly);
    io.number(job.setReceived);
    commonLines(io, job);
    io.line(job.destination);
}

template <class Io, class Job>
void recordLayout(Io& io, Job& job, const ForwardJob*) {
    io.address(job.fromAddress);
    io.address(job.toAddress);
    io.number(job.unreceivedOnly);
    io.number(job.setReceived);
    // This is the one field in this layout that the Io handles separately when the file has the
    // older layout.
    io.numberAbsentInOldFormat(job.directForward);
    io.address(job.forwardToAddress);
    io.number(job.killSent);
    io.number(job.crash);
    io.number(job.hold);
    io.number(job.isPrivate);
    io.number(job.priority);
    io.number(job.textOnTop);
    commonLines(io, job);
    io.line(job.destination);
    io.line(job.forwardToName);
    // The appended text runs until a FORWARD_TEXT_MARKER line. Reject records end their text with
    // their own marker instead.
    io.textBlock(job.appendText, FORWARD_TEXT_MARKER);
}

template <class Io, class Job>
void recordLayout(Io& io, Job& job, const RejectJob*) {
    io.address(job.fromAddress);
    io.address(job.toAddress);
    io.number(job.killSent);
    io.number(job.crash);
    io.number(job.hold);
    io.number(job.isPrivate);
    io.number(job.priority);
    io.number(job.textOnTop);
    commonLines(io, job);
    io.line(job.destination);
    io.textBlock(job.appendText, REJECT_TEXT_MARKER);
}

// This is the only exception overload. Any exception type that converts to const JobException* is
// read and written with this layout.
template <class Io, class Exception>
void recordLayout(Io& io, Exception& exception, const JobException*) {
    io.address(exception.fromAddress);
    io.address(exception.toAddress);
    io.number(exception.fromSysop);
    io.number(exception.toSysop);
    io.line(exception.fromName);
    io.line(exception.toName);
    io.line(exception.subject);
}

template <class Io, class Group>
void recordLayout(Io& io, Group& group, const AreaGroup*) {
    io.line(group.name);
    // The kind byte is handled separately in the older layout. The member list that follows ends
    // with an EOAL line.
    io.byteAbsentInOldFormat(group.kind);
    io.memberList(group, MEMBER_LIST_MARKER);
}

// The layout of `record`, chosen by its type.
template <class Io, class Record>
void recordLayout(Io& io, Record& record) {
    using Plain = std::remove_const_t<Record>;
    // A null pointer of the record's non-const type selects the overload. The same layouts
    // therefore serve reading into a mutable record and writing from a const one.
    recordLayout(io, record, static_cast<const Plain*>(nullptr));
}

/*
 * Reads the whole index file and decodes it record by record. It keeps the message ids of records
 * with a nonzero offset whose hash, without the received flag, equals the one asked for.
 */
#include "squish_index.h"

#include "file_path.h"
#include "regular_file.h"
#include "squish_format.h"

std::optional<std::vector<std::uint32_t>> readIndexCandidates(const IString& indexFileName, std::uint32_t hash) {
    std::optional<std::string> index = readRegularFile(nativePath(indexFileName));
    if (!index) return std::nullopt;
    std::vector<std::uint32_t> candidates;
    // A trailing partial record is left out rather than decoded.
    const std::size_t whole = index->size() - index->size() % SQUISH_INDEX_RECORD_SIZE;
    for (std::size_t at = 0; at < whole; at += SQUISH_INDEX_RECORD_SIZE) {
        SquishIndexRecord record;
        decodeSquishIndexRecord(reinterpret_cast<const unsigned char*>(index->data()) + at, record);
        if (record.offset != 0 && (record.hash & ~INDEX_HASH_RECEIVED) == hash) candidates.push_back(record.messageId);
    }
    return candidates;
}

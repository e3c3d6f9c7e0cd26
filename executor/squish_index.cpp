#include "squish_index.h"

#include "file_path.h"
#include "squish_format.h"

#include <fstream>

namespace {

constexpr std::size_t RECORDS_PER_READ = 4096;

}  // namespace

std::optional<std::vector<std::uint32_t>> readIndexCandidates(const IString& indexFileName,
                                                              std::uint32_t hash) {
    std::ifstream index(nativePath(indexFileName), std::ios::binary);
    if (!index) return std::nullopt;
    std::vector<std::uint32_t> candidates;
    std::vector<unsigned char> buffer(SQUISH_INDEX_RECORD_SIZE * RECORDS_PER_READ);
    std::size_t held = 0;
    while (index) {
        index.read(reinterpret_cast<char*>(buffer.data() + held),
                   static_cast<std::streamsize>(buffer.size() - held));
        held += static_cast<std::size_t>(index.gcount());
        std::size_t whole = held - held % SQUISH_INDEX_RECORD_SIZE;
        for (std::size_t at = 0; at < whole; at += SQUISH_INDEX_RECORD_SIZE) {
            SquishIndexRecord record;
            decodeSquishIndexRecord(buffer.data() + at, record);
            if (record.offset != 0 && (record.hash & ~INDEX_HASH_RECEIVED) == hash)
                candidates.push_back(record.messageId);
        }
        std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(whole),
                  buffer.begin() + static_cast<std::ptrdiff_t>(held), buffer.begin());
        held -= whole;
    }
    return candidates;
}

#include "squish_index.h"

#include "byte_order.h"
#include "file_path.h"
#include "regular_file.h"

namespace {

constexpr std::size_t INDEX_RECORD_SIZE = 12;

}  // namespace

std::optional<std::vector<std::uint32_t>> readIndexCandidates(const IString& indexFileName,
                                                              std::uint32_t hash) {
    std::optional<std::string> index = readRegularFile(nativePath(indexFileName));
    if (!index) return std::nullopt;
    std::vector<std::uint32_t> candidates;
    const std::size_t whole = index->size() - index->size() % INDEX_RECORD_SIZE;
    for (std::size_t at = 0; at < whole; at += INDEX_RECORD_SIZE) {
        const unsigned char* record = reinterpret_cast<const unsigned char*>(index->data()) + at;
        if (decodeUInt32(record) != 0 && (decodeUInt32(record + 8) & 0x7FFFFFFFu) == hash)
            candidates.push_back(decodeUInt32(record + 4));
    }
    return candidates;
}

#include "squish_index.h"

#include "byte_order.h"
#include "file_path.h"

#include <fstream>

namespace {

constexpr std::size_t INDEX_RECORD_SIZE = 12;
constexpr std::size_t RECORDS_PER_READ = 4096;

}  // namespace

std::optional<std::vector<std::uint32_t>> readIndexCandidates(const IString& indexFileName,
                                                              std::uint32_t hash) {
    std::ifstream index(nativePath(indexFileName), std::ios::binary);
    if (!index) return std::nullopt;
    std::vector<std::uint32_t> candidates;
    std::vector<unsigned char> buffer(INDEX_RECORD_SIZE * RECORDS_PER_READ);
    std::size_t held = 0;
    while (index) {
        index.read(reinterpret_cast<char*>(buffer.data() + held),
                   static_cast<std::streamsize>(buffer.size() - held));
        held += static_cast<std::size_t>(index.gcount());
        std::size_t whole = held - held % INDEX_RECORD_SIZE;
        for (std::size_t at = 0; at < whole; at += INDEX_RECORD_SIZE) {
            const unsigned char* record = buffer.data() + at;
            if (decodeUInt32(record) != 0 && (decodeUInt32(record + 8) & 0x7FFFFFFFu) == hash)
                candidates.push_back(decodeUInt32(record + 4));
        }
        std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(whole),
                  buffer.begin() + static_cast<std::ptrdiff_t>(held), buffer.begin());
        held -= whole;
    }
    return candidates;
}

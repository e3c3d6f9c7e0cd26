// Feeds arbitrary bytes to the *.MSG reader as a stored message file, and
// what it read back through the writer and the reader again.
#include "msg_reader.h"
#include "msg_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    MsgContent content;
    if (!readMsgFile(bytes, 2, content)) return 0;
    MsgContent again;
    readMsgFile(buildMsgFile(content.header, content.control, content.text, 2), 2, again);
    return 0;
}

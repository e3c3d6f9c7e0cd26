#include "config_loading.h"

#include "byte_order.h"
#include "config_model.h"
#include "console_log.h"
#include "file_path.h"

#include <fstream>

namespace {

constexpr int FATAL = 255;

// The magic number, or 0 when the file holds fewer than 4 bytes.
std::uint32_t readMagic(std::istream& in) {
    unsigned char bytes[4];
    if (!in.read(reinterpret_cast<char*>(bytes), 4)) return 0;
    return decodeUInt32(bytes);
}

void reportInvalidFile(const IString& fileName, std::uint32_t magic) {
    consoleLine("");
    consoleLine(fileName);
    consoleLine(" is not a valid Corvander/2 configuration file!");
    if (magic == CONFIG_MAGIC_V08) {
        consoleLine("It's from an old version (08x). Please run the PM-Configuration-Tool");
        consoleLine("to convert it!");
    }
}

}  // namespace

int loadConfigurationFile(const IString& fileName) {
    std::ifstream file(nativePath(fileName), std::ios::binary);
    std::uint32_t magic = file.is_open() ? readMagic(file) : 0;
    if (magic != CONFIG_MAGIC) {
        reportInvalidFile(fileName, magic);
        return FATAL;
    }
    SysopName = readLine(file);
    SquishCfgPath = readLine(file);
    for (int tag = file.get(); tag != std::istream::traits_type::eof(); tag = file.get()) {
        if (!readConfigurationRecord(tag, file)) {
            consoleLine("Error in cfg-file \"" + fileName + "\"");
            return FATAL;
        }
    }
    return 0;
}

/*
 * Checks the configuration file's magic and reports a wrong one. Otherwise it reads the sysop name
 * and the squish.cfg path, then hands each tag byte to readConfigurationRecord until end of file.
 */
#include "config_loading.h"

#include "config_model.h"
#include "console_log.h"
#include "executor_globals.h"
#include "file_path.h"
#include "safe_open.h"

#include <sstream>

namespace {

void reportInvalidFile(const IString& fileName, std::uint32_t magic) {
    consoleLine("");
    consoleLine(fileName);
    consoleLine(" is not a valid Corvander/2 configuration file!");
    // Only the 08x magic gets the conversion hint.
    if (magic == CONFIG_MAGIC_V08) {
        consoleLine("It's from an old version (08x). Please run the PM-Configuration-Tool");
        consoleLine("to convert it!");
    }
}

}  // namespace

Descriptor openConfiguration(const IString& fileName) { return Descriptor(openForReading(nativePath(fileName))); }

int loadConfigurationFile(const IString& fileName, const Descriptor& descriptor) {
    std::istringstream file;
    std::uint32_t magic = openConfigurationFile(descriptor.get(), file);
    if (magic != CONFIG_MAGIC) {
        reportInvalidFile(fileName, magic);
        return FATAL;
    }
    SysopName = readLine(file);
    SquishCfgPath = readLine(file);
    // End of file straight after a record ends the loop normally, so a file with no records loads.
    for (int tag = file.get(); tag != std::istream::traits_type::eof(); tag = file.get()) {
        if (!readConfigurationRecord(tag, file)) {
            consoleLine("Error in cfg-file \"" + fileName + "\"");
            return FATAL;
        }
    }
    return 0;
}

// A node in a temporary directory for running the real tulmex: squish.cfg,
// message areas, a configuration file, and the run's console output and log.
#pragma once

#include "node_builder.h"
#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

class TulmexNode {
public:
    const TempDir& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_.file(name); }

    void writeSquishCfg(const std::string& text) const { writeFileBytes(path("squish.cfg"), text); }

    // Area files at `relativePath` in the node, filled with `messages`.
    bool addArea(const std::string& relativePath, std::int16_t format,
                 const std::vector<NodeMessage>& messages = {}) const {
        if (format == AREA_FORMAT_MSG) std::filesystem::create_directories(path(relativePath));
        return appendMessages(path(relativePath), format, messages);
    }

    // A configuration file "tulm2.cfg" whose squish.cfg is this node's and
    // whose log is "tulmex.log".
    ConfigFileWriter config(const IString& sysopName = "Hans Meier") const {
        ConfigFileWriter writer(path("tulm2.cfg"), sysopName, ".");
        writer.logFile("tulmex.log");
        return writer;
    }

    // Runs tulmex in the node on "tulm2.cfg" with `switches`; console output
    // goes to console.txt. Returns the exit code.
    int run(const std::string& switches) const {
        std::string command = "cd '" + dir_.path().string() + "' && TULM_LOCK_DIR='" + dir_.path().string() + "' '" +
                              TULMEX_PATH + "' tulm2.cfg " + switches + " > console.txt 2>&1 < /dev/null";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string console() const { return readFileBytes(path("console.txt")); }

    // The log with every stamp "dd.mm.yy HH:MM:SS : " replaced by "<stamp>";
    // a line that begins with anything else than a stamp or 20 blanks, or a
    // stamp of another form, stays as it is and fails the comparison.
    std::string log() const {
        static const std::regex stamp("(^|\n)[0-9]{2}\\.[0-9]{2}\\.[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} : ");
        return std::regex_replace(readFileBytes(path("tulmex.log")), stamp, "$1<stamp>");
    }

    // The log lines of the job runs: between "Begin " and "End ".
    std::string jobLog() const {
        std::string whole = log();
        std::size_t begin = whole.find('\n', whole.find("Begin "));
        if (whole.compare(begin + 1, 20, std::string(20, ' ')) == 0) begin = whole.find('\n', begin + 1);
        std::size_t end = whole.rfind("<stamp>End ");
        return whole.substr(begin + 1, end - begin - 1);
    }

    // Every file below the node, by relative name, with its bytes.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path()))
            if (entry.is_regular_file())
                all[std::filesystem::relative(entry.path(), dir_.path()).string()] = readFileBytes(entry.path().string());
        return all;
    }

    // The messages of an area in number order, read whole.
    std::vector<NodeMessage> messages(const std::string& relativePath, std::int16_t format) const {
        std::vector<NodeMessage> all;
        std::unique_ptr<AreaHandle> area = openMessageArea(path(relativePath), AREA_EXISTING, format);
        if (!area) return all;
        area->setCurrentMessage(0);
        while (area->currentMessage() < area->highestMessage()) {
            std::unique_ptr<MessageHandle> handle = area->openMessage(OPEN_READ, MESSAGE_NEXT);
            if (!handle) break;
            NodeMessage message;
            message.text.assign(handle->messageTextLength(), '\0');
            message.control.assign(handle->messageControlLength(), '\0');
            std::int64_t read = handle->readMessage(&message.header, 0, static_cast<std::uint32_t>(message.text.size()),
                                                    message.text.data(), static_cast<std::uint32_t>(message.control.size()),
                                                    message.control.data());
            handle->closeMessage();
            if (read >= 0) message.text.resize(static_cast<std::size_t>(read));
            message.text = message.text.substr(0, message.text.find('\0'));
            message.control = message.control.substr(0, message.control.find('\0'));
            all.push_back(message);
        }
        area->closeMessageArea();
        return all;
    }

private:
    TempDir dir_;
};

// Captures what the executor writes to the console, and opens its log on a
// file, while the object lives.
#pragma once

#include "console_log.h"
#include "executor_globals.h"

#include <iostream>
#include <sstream>
#include <string>

class OutputCapture {
public:
    explicit OutputCapture(const std::string& logFile) : saved_(std::cout.rdbuf(console_.rdbuf())) {
        LogFile = logFile.c_str();
        openLog();
    }
    ~OutputCapture() {
        closeLog();
        std::cout.rdbuf(saved_);
    }
    std::string console() {
        flushOutput();
        return console_.str();
    }

private:
    std::ostringstream console_;
    std::streambuf* saved_;
};

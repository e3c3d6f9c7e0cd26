// A Squish base made from fuzz input: two bytes of index length, the index,
// then the data file. The base lives in a temporary directory of its own,
// made on first use and removed at exit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzz_base {

inline std::string directory;

inline void removeDirectory() {
    std::remove((directory + "/base.sqd").c_str());
    std::remove((directory + "/base.sqi").c_str());
    rmdir(directory.c_str());
}

// The directory /tmp/<name>-XXXXXX, made on the first call.
inline const std::string& baseDirectory(const std::string& name) {
    if (directory.empty()) {
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        directory = pattern;
        std::atexit(removeDirectory);
    }
    return directory;
}

inline void writeFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

struct Base {
    std::string path;       // without extension
    std::size_t indexSize;  // bytes of the index file
};

// Writes the base held in `data` (at least two bytes); the index is cut to what the input holds.
inline Base writeBase(const std::string& name, const std::uint8_t* data, std::size_t size) {
    Base base{baseDirectory(name) + "/base", std::min<std::size_t>(data[0] | (data[1] << 8), size - 2)};
    writeFile(base.path + ".sqi", data + 2, base.indexSize);
    writeFile(base.path + ".sqd", data + 2 + base.indexSize, size - 2 - base.indexSize);
    return base;
}

}  // namespace fuzz_base

// The tests run on real widgets; the offscreen platform needs no display.
#include <cstdlib>

#include <gtest/gtest.h>

#include "application.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    IApplication::current().setArgs(argc, argv);
    return RUN_ALL_TESTS();
}

// Memory that the system's font library keeps for the whole process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

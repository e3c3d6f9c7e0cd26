// The tests run on real widgets; the offscreen platform needs no display.
#include <cstdlib>

#include <gtest/gtest.h>

#include "application.h"

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    IApplication::current().setArgs(argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Checks that nativePath turns each backslash into a slash and leaves other text, the empty string
 * included, as it is.
 */
#include "file_path.h"

#include <gtest/gtest.h>

TEST(FilePath, BackslashesBecomeSlashes) {
    EXPECT_EQ(nativePath(".\\tulm2.log"), "./tulm2.log");
    EXPECT_EQ(nativePath("\\squish.cfg"), "/squish.cfg");
    EXPECT_EQ(nativePath("mail/echo/linux"), "mail/echo/linux");
    EXPECT_EQ(nativePath(""), "");
}

// smoke: the program starts and says farewell.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
TEST(Smoke, FarewellOnZero)
{
    std::string cmd = std::string("echo 0 | ") + FIR_BINARY + " --display=none";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(f), 0);
    EXPECT_NE(out.find("   EXITING THE RECTANGULAR WINDOW ........"), std::string::npos);
}

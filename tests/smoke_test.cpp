// smoke: the program starts and says farewell.
#include <gtest/gtest.h>
#include <string>

#include "support/run_command.h"

TEST(Smoke, FarewellOnZero)
{
    std::string cmd = std::string("echo 0 | ") + FIR_BINARY + " --display=none";
    fir_test::PipeResult r = fir_test::run_command(cmd);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("   EXITING THE RECTANGULAR WINDOW ........"), std::string::npos);
}

// require_tool: a test that needs an outside program (Xvfb, xdotool, ...) starts with
// FIR_REQUIRE_TOOL(path).  Without the program it is skipped on a developer's machine, but fails
// when CI is set in the environment: `make test` installs every such tool, so a missing one in
// CI is a broken set-up, and a skipped test would hide an untested path behind a green run.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#define FIR_REQUIRE_TOOL(path)                                                             \
    do {                                                                                   \
        if (access((path), X_OK) != 0) {                                                   \
            if (std::getenv("CI") != nullptr)                                              \
                FAIL() << (path) << " is not installed (scripts/install-deps test), and CI is set"; \
            else                                                                           \
                GTEST_SKIP() << (path) << " is not installed (scripts/install-deps test)"; \
        }                                                                                  \
    } while (0)

// Start-up: the role chosen by the command line.
#include <gtest/gtest.h>

#include "test_support.h"

TEST(Startup, RoleFollowsArgumentCount) {
    const struct {
        int argc; // program name included
        int role;
    } cases[] = {{1, ROLE_NONE}, {2, ROLE_NONE}, {3, ROLE_SERVER}, {4, ROLE_CLIENT},
                 {5, ROLE_NONE}, {9, ROLE_NONE}};
    for (const auto &c : cases) EXPECT_EQ(role_for_args(c.argc), c.role) << "argc " << c.argc;
}

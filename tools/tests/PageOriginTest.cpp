// Who may reach the live page: this machine by address or as localhost, on
// the server's port; a command only from the page's own origin.
#include <gtest/gtest.h>

#include "tools/PageOrigin.h"

TEST(ToolsPageOrigin, HostMustBeThisMachineOnThePort) {
    struct Case {
        const char *host;
        bool ok;
    };
    const Case cases[] = {
        {"127.0.0.1:8642", true},
        {"localhost:8642", true},
        {"LOCALHOST:8642", true},
        {"[::1]:8642", true},
        {"192.168.1.20:8642", true},  // an address cannot be rebound by DNS
        {"127.0.0.1:8643", false},
        {"127.0.0.1", false},         // port 80 only
        {"127.0.0.1:08642", false},
        {"127.0.0.1:+8642", false},
        {"127.0.0.1:8642:1", false},
        {"evil.example:8642", false},
        {"localhost.evil.example:8642", false},
        {"127.0.0.1.nip.io:8642", false},
        {"[::1]", false},
        {"[::1:8642", false},
        {"[evil]:8642", false},
        {"", false},
        {":8642", false},
    };
    for (const Case &c : cases) EXPECT_EQ(IsOwnHost(c.host, 8642), c.ok) << c.host;
    EXPECT_TRUE(IsOwnHost("127.0.0.1", 80));
    EXPECT_TRUE(IsOwnHost("localhost:80", 80));
}

TEST(ToolsPageOrigin, CommandsComeFromThePageItself) {
    EXPECT_TRUE(IsOwnOrigin("http://127.0.0.1:8642", "127.0.0.1:8642", 8642));
    EXPECT_TRUE(IsOwnOrigin("http://localhost:8642", "localhost:8642", 8642));
    EXPECT_FALSE(IsOwnOrigin("", "127.0.0.1:8642", 8642));
    EXPECT_FALSE(IsOwnOrigin("null", "127.0.0.1:8642", 8642));
    EXPECT_FALSE(IsOwnOrigin("http://127.0.0.1:9000", "127.0.0.1:8642", 8642));
    EXPECT_FALSE(IsOwnOrigin("http://localhost:8642", "127.0.0.1:8642", 8642));
    EXPECT_FALSE(IsOwnOrigin("https://127.0.0.1:8642", "127.0.0.1:8642", 8642));
    EXPECT_FALSE(IsOwnOrigin("http://evil.example:8642", "evil.example:8642", 8642));
}

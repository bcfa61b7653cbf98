// The real ombrix-cli executable, started as a user would start it.
#include "../core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

TEST(CliEndToEnd, IntensityFromTheExecutableLeavesNoTemporaryDatabase)
{
    // The run writes the built-in database to a temporary file; pointing TMPDIR at a folder of our own
    // shows that the file is gone when the program has ended.
    ombrix::test::ScratchFolder temporary;
    const std::string command = "TMPDIR='" + ombrix::PathToUtf8(temporary.Path()) +
                                "' '" OMBRIX_CLI_PATH "' intensity 北京 北京Ⅱ区 -P 3 -t 10 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        out.append(buffer.data(), n);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    // Row 1004 of the catalogue: 1602(1+1.037·lg3)/(10+11.593)^0.681 = 295.50928 L/s·ha, by hand.
    EXPECT_NE(out.find("暴雨强度 q = 295.509(L/s.ha)"), std::string::npos) << out;
    EXPECT_NE(out.find("公式二"), std::string::npos) << out;
    EXPECT_TRUE(temporary.Entries().empty());
}

// The real ombrix-cli executable, started as a user would start it.
#include "../core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(CliEndToEnd, IntensityFromTheExecutableLeavesNoTemporaryDatabase)
{
    // The run writes the built-in database to a temporary file; pointing TMPDIR at a folder of our own
    // shows that the file is gone when the program has ended.
    ombrix::test::ScratchFolder temporary;
    const std::string command = "TMPDIR='" + ombrix::PathToUtf8(temporary.Path()) +
                                "' '" OMBRIX_CLI_PATH "' --catalogue '" OMBRIX_CLI_TEST_CATALOGUE
                                "' intensity 北京 北京Ⅱ区 -P 3 -t 10 2>&1";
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

namespace {

/// A started ombrix-cli with TMPDIR pointing at `temporary` and its standard output going to `outFd`.
pid_t StartCli(const std::vector<std::string>& args, const ombrix::test::ScratchFolder& temporary, int outFd)
{
    std::vector<std::string> words = {OMBRIX_CLI_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string tmpdir = "TMPDIR=" + ombrix::PathToUtf8(temporary.Path());
    std::vector<char*> envp = {tmpdir.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, OMBRIX_CLI_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

} // namespace

TEST(CliEndToEnd, EndingSignalsRemoveTheTemporaryDatabase)
{
    // The catalogue check runs long enough to be interrupted while its copy of the catalogue is open.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        ombrix::test::ScratchFolder temporary;
        const int devNull = open("/dev/null", O_WRONLY);
        const pid_t pid = StartCli({"check-catalogue", "--shipped-only"}, temporary, devNull);
        close(devNull);
        ASSERT_GT(pid, 0);
        bool started = false;
        for (int wait = 0; wait < 2000 && !started; ++wait) {
            started = !temporary.Entries().empty();
            if (!started)
                usleep(5000);
        }
        kill(pid, signalNumber);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(started) << "the run never wrote its database";
        // Ended by the signal, as an interrupted program is; its file went first.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << signalNumber;
        EXPECT_TRUE(temporary.Entries().empty()) << signalNumber;
    }
}

TEST(CliEndToEnd, AReaderThatStopsReadingIsAnOrdinaryEnd)
{
    // As "ombrix-cli provinces | head -0": the pipe is closed before anything is written.
    ombrix::test::ScratchFolder temporary;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    const pid_t pid = StartCli({"--catalogue", OMBRIX_CLI_TEST_CATALOGUE, "provinces", "--json"}, temporary, fds[1]);
    close(fds[1]);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_TRUE(temporary.Entries().empty());
}

// The command line: dispatch, help, version, usage errors and the eval subcommand.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

TEST(Cli, VersionAndHelp)
{
    EXPECT_EQ(RunCliCaptured({"--version"}).out, "2.10\n");
    const CliRun help = RunCliCaptured({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("eval"), std::string::npos);
    EXPECT_EQ(RunCliCaptured({}).code, 0); // no words: the help text
}

TEST(Cli, UnknownCommandAndOptionAreUsageErrors)
{
    const CliRun unknown = RunCliCaptured({"frobnicate"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("frobnicate"), std::string::npos);
    EXPECT_EQ(RunCliCaptured({"eval"}).code, 2);
    EXPECT_EQ(RunCliCaptured({"eval", "1+1", "--bogus"}).code, 2);
    const CliRun twice = RunCliCaptured({"intensity", "上海", "上海", "-P", "5", "-t", "10", "-P", "50"});
    EXPECT_EQ(twice.code, 2);
    EXPECT_NE(twice.err.find("选项 -P 给出了两次"), std::string::npos) << twice.err;
    EXPECT_EQ(twice.out, "");
    // A catalogue option without a file name, or with an empty one, never runs on the built-in catalogue.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--catalogue"}, std::vector<std::string>{"--catalogue", "", "provinces"}}) {
        const CliRun run = RunCliCaptured(args);
        EXPECT_EQ(run.code, 2);
        EXPECT_NE(run.err.find("--catalogue 需要公式库文件名"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(Cli, EvalPrintsTheValueInTheGeneralFormat)
{
    struct Case
    {
        const char* text;
        const char* out;
    } cases[] = {
        {"2+10g100*3", "8\n"},
        {"1/3", "0.333333333333333\n"},
        {"10^20", "1E20\n"},
        {"-5+3", ""}, // no unary minus: an error, see below
    };
    for (const auto& c : cases) {
        const CliRun run = RunCliCaptured({"eval", c.text});
        EXPECT_EQ(run.out, c.out) << c.text;
    }
}

TEST(Cli, EvalErrorsGoToStandardErrorWithExitCodeOne)
{
    struct Case
    {
        const char* text;
        const char* err;
    } cases[] = {
        {"-5", "Unbalanced stack or queue operation\n"},
        {"2*x", "无法识别的数值!\n"},
        {"", "无效的表达式\n"},
        {"10g0", "Floating point division by zero\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCliCaptured({"eval", c.text});
        EXPECT_EQ(run.code, 1) << c.text;
        EXPECT_EQ(run.err, c.err) << c.text;
        EXPECT_EQ(run.out, "") << c.text;
    }
}

// Running the catalogue subcommands in-process with a fresh application folder of the test's own.
#pragma once

#include "../core/ScratchFolder.h"
#include "CliTestSupport.h"
#include "JsonCheck.h"

#include "text/Codec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

/// Each test gets an empty application folder (where the custom formula and pipe files live), so that
/// no file of a real installation and no file of another test can change what the commands see.
class CatalogueCommandTest : public ::testing::Test
{
protected:
    std::string AppDir() const { return ombrix::PathToUtf8(appFolder_.Path()) + "/"; }

    CliRun Run(const std::vector<std::string>& args) const { return RunCliCaptured(args, AppDir()); }

    /// Writes a text file into the application folder in GBK with CR LF line ends, as the users' files are.
    void WriteGbkFile(const std::string& name, const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        std::ofstream file(ombrix::PathFromUtf8(appFolder_.File(name)), std::ios::binary);
        file << ombrix::Utf8ToGbk(text);
    }

    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    /// The lines of a command's output.
    static std::vector<std::string> Lines(const std::string& text)
    {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static bool HasLine(const std::string& text, const std::string& line)
    {
        for (const std::string& each : Lines(text))
            if (each == line)
                return true;
        return false;
    }

    /// Runs a command that must succeed with valid JSON on standard output.
    CliRun RunJson(const std::vector<std::string>& args) const
    {
        const CliRun run = Run(args);
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(ombrix::test::JsonCheck::Problem(run.out), "") << run.out;
        return run;
    }

private:
    ombrix::test::ScratchFolder appFolder_;
};

// Atomic file replacement: the old file survives every failure and no temporary file stays behind.
#include "storage/AtomicFile.h"
#include "CatalogueTestSupport.h"
#include "Error.h"
#include "storage/NewFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using namespace ombrix;
using ::testing::HasSubstr;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

TEST(AtomicFile, WritesAndReplacesWholeFilesUnderChineseNames)
{
    test::ScratchFolder folder;
    fs::create_directories(folder.Path() / PathFromUtf8("给排水"));
    const std::string path = folder.File("给排水/自定义管道.ini");
    EXPECT_EQ(ReadFileBytesIfExists(path), std::nullopt);

    const std::string binary("a\0b\r\n\xFF", 6);
    WriteFileAtomically(path, binary);
    EXPECT_EQ(ReadFileBytes(path), binary);
    WriteFileAtomically(path, "short");
    EXPECT_EQ(ReadFileBytes(path), "short");
    WriteFileAtomically(path, "");
    EXPECT_EQ(ReadFileBytes(path), "");

    EXPECT_EQ(folder.Entries(), Names{"给排水"});
    EXPECT_EQ(PathToUtf8(PathFromUtf8(path)), path);
    EXPECT_TRUE(fs::exists(folder.Path() / PathFromUtf8("给排水") / PathFromUtf8("自定义管道.ini")));
}

TEST(AtomicFile, FailuresNameTheFileAndLeaveNothingBehind)
{
    test::ScratchFolder folder;
    const std::string inMissingFolder = folder.File("无此文件夹/options.ini");
    EXPECT_THAT([&] { WriteFileAtomically(inMissingFolder, "x"); },
                ::testing::ThrowsMessage<Error>(HasSubstr(inMissingFolder)));

    // A folder where the file should be: the rename fails, the folder and its content stay.
    fs::create_directories(folder.Path() / "options.ini" / "inner");
    const std::string onFolder = folder.File("options.ini");
    EXPECT_THAT([&] { WriteFileAtomically(onFolder, "x"); }, ::testing::ThrowsMessage<Error>(HasSubstr(onFolder)));
    EXPECT_TRUE(fs::is_directory(folder.Path() / "options.ini" / "inner"));
    EXPECT_EQ(folder.Entries(), Names{"options.ini"});

    // Every spelling of a folder is refused as one, not with the rename's misleading reason.
    for (const std::string& folderPath :
         {onFolder, folder.File("options.ini/"), folder.File("."), folder.File("options.ini/inner/..")}) {
        SCOPED_TRACE(folderPath);
        EXPECT_THAT([&] { WriteFileAtomically(folderPath, "x"); },
                    ::testing::ThrowsMessage<Error>(HasSubstr("这是一个文件夹")));
    }
    EXPECT_TRUE(fs::is_directory(folder.Path() / "options.ini" / "inner"));
    EXPECT_EQ(folder.Entries(), Names{"options.ini"});

    EXPECT_THAT([&] { ReadFileBytes(folder.File("missing.txt")); },
                ::testing::ThrowsMessage<Error>(HasSubstr("missing.txt")));
    EXPECT_THROW(ReadFileBytes(onFolder), Error);
    EXPECT_THROW(ReadFileBytesIfExists(onFolder), Error);
}

#ifndef _WIN32

TEST(AtomicFile, AWriteThatFailsHalfwayKeepsTheOldFile)
{
    // A file-size limit makes the write itself fail part of the way through, as a full disk would.
    test::ScratchFolder folder;
    const std::string path = folder.File("室外详算数据.txt");
    const std::string old = "old content\r\n";
    WriteFileAtomically(path, old);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool failed = false;
    try {
        WriteFileAtomically(path, std::string(100000, 'x'));
    } catch (const Error& error) {
        failed = true;
        EXPECT_THAT(error.what(), HasSubstr(path));
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(failed);
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(folder.Entries(), Names{"室外详算数据.txt"});
}

TEST(AtomicFile, ReplacementKeepsPermissionsAndSymbolicLinks)
{
    test::ScratchFolder folder;
    const std::string path = folder.File("options.ini");
    WriteFileAtomically(path, "1");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    WriteFileAtomically(path, "2");
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    // Writing through a link replaces the file it names; the link stays a link.
    const std::string link = folder.File("link.ini");
    fs::create_symlink(PathFromUtf8(path), PathFromUtf8(link));
    WriteFileAtomically(link, "3");
    EXPECT_TRUE(fs::is_symlink(PathFromUtf8(link)));
    EXPECT_EQ(ReadFileBytes(path), "3");
    EXPECT_EQ(folder.Entries(), (Names{"link.ini", "options.ini"}));
}

#endif

TEST(AtomicFile, ASaveRemovesOrphansOfItsFileThatNoSaveHolds)
{
    // A save killed between writing its temporary file and renaming it leaves that file behind; the next
    // save of the same file removes it, unless a running save is writing it at that moment.
    ombrix::test::ScratchFolder folder;
    const auto file = [&](const char* name) { return folder.Path() / name; };
    ombrix::test::WriteFile(file(".options.ini.0123abcd.tmp"), "[OPTIONS]\r\nMode=2\r\n");
    ombrix::test::WriteFile(file(".other.ini.0123abcd.tmp"), "another file's save");
    ombrix::test::WriteFile(file(".options.ini.notours.tmp"), "not a name a save gives");
    std::optional<NewFile> running = NewFile::Create(file(".options.ini.89abcdef.tmp"));
    ASSERT_TRUE(running);

    WriteFileAtomically(folder.File("options.ini"), "[OPTIONS]\r\n");
    EXPECT_FALSE(std::filesystem::exists(file(".options.ini.0123abcd.tmp")));
    EXPECT_TRUE(std::filesystem::exists(file(".options.ini.89abcdef.tmp")));
    EXPECT_TRUE(std::filesystem::exists(file(".other.ini.0123abcd.tmp")));
    EXPECT_TRUE(std::filesystem::exists(file(".options.ini.notours.tmp")));
    EXPECT_EQ(ombrix::test::ReadFile(file("options.ini")), "[OPTIONS]\r\n");

    // Once the running save has ended (it would have renamed or deleted its file), the next save removes it.
    running.reset();
    WriteFileAtomically(folder.File("options.ini"), "[OPTIONS]\r\nMode=1\r\n");
    EXPECT_FALSE(std::filesystem::exists(file(".options.ini.89abcdef.tmp")));
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++left;
    EXPECT_EQ(left, 3u); // options.ini and the two files that are not its orphans
}

// The run's temporary copy of the shipped database: a fresh file, deleted by its owner.
#include "CatalogueTestSupport.h"

#include "Error.h"
#include "storage/Database.h"
#include "storage/Resources.h"
#include "storage/TempDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace ombrix;
using ombrix::test::ScratchFolder;

namespace {

/// Points the system temporary folder at `folder` for the test's lifetime.
class TemporaryFolderOverride
{
public:
    explicit TemporaryFolderOverride(const std::filesystem::path& folder)
    {
        if (const char* old = std::getenv("TMPDIR"))
            old_ = old;
        ::setenv("TMPDIR", folder.string().c_str(), 1);
    }
    ~TemporaryFolderOverride()
    {
        if (old_)
            ::setenv("TMPDIR", old_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> old_;
};

const std::vector<unsigned char> Bytes = {'S', 'T', 'O', 'R', 'M', 0, 0xFF, '\n'};

} // namespace

#ifndef _WIN32
TEST(TempDatabase, WritesAFreshTmpFileInTheTemporaryFolder)
{
    ScratchFolder folder;
    TemporaryFolderOverride redirect(folder.Path());
    const std::string first = WriteTempDatabaseFile(Bytes);
    const std::string second = WriteTempDatabaseFile(Bytes);
    EXPECT_NE(first, second);
    for (const auto& path : {first, second}) {
        const std::filesystem::path file(path);
        EXPECT_EQ(file.parent_path(), folder.Path());
        EXPECT_TRUE(file.filename().string().starts_with("tmp")) << path;
        EXPECT_EQ(ombrix::test::ReadFile(file), std::string(Bytes.begin(), Bytes.end()));
    }
}

TEST(TempDatabase, OwnerDeletesTheFileOnceAndMovesOwnership)
{
    ScratchFolder folder;
    TemporaryFolderOverride redirect(folder.Path());
    std::string path;
    {
        TempDatabaseFile owner(Bytes);
        path = owner.Path();
        EXPECT_TRUE(std::filesystem::exists(path));
        TempDatabaseFile moved(std::move(owner));
        EXPECT_EQ(moved.Path(), path);
        EXPECT_TRUE(owner.Path().empty());
        // Someone else's file of the same folder is never touched.
        ombrix::test::WriteFile(folder.Path() / "tmpKEEP.tmp", "not ours");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "tmpKEEP.tmp"));

    TempDatabaseFile early(Bytes);
    const std::string earlyPath = early.Path();
    early.Remove();
    early.Remove();
    EXPECT_FALSE(std::filesystem::exists(earlyPath));
    EXPECT_TRUE(early.Path().empty());
}

TEST(TempDatabase, StartRemovesOurOrphansThatNoRunningCopyHolds)
{
    ScratchFolder folder;
    TemporaryFolderOverride redirect(folder.Path());
    const std::string ours(Bytes.begin(), Bytes.end());
    const auto file = [&](const char* name) { return folder.Path() / name; };
    ombrix::test::WriteFile(file("tmpORPHAN01.tmp"), ours);                     // a killed run's copy
    ombrix::test::WriteFile(file("tmpORPHAN02.tmp"), ours.substr(0, 3));        // killed while it was written
    ombrix::test::WriteFile(file("tmpOTHERS01.tmp"), "another program's data"); // not our database
    ombrix::test::WriteFile(file("tmpEMPTY001.tmp"), "");                       // nothing shows whose it is
    ombrix::test::WriteFile(file("tmpLONGER01.tmp"), ours + "more");            // larger than our database
    ombrix::test::WriteFile(file("tmpKEEP.tmp"), ours);                         // not a name we give
    ombrix::test::WriteFile(file("tmporphan03.tmp"), ours);                     // not a name we give either

    const TempDatabaseFile running(Bytes); // a copy of the program in use: its file is held
    EXPECT_FALSE(std::filesystem::exists(file("tmpORPHAN01.tmp")));
    EXPECT_FALSE(std::filesystem::exists(file("tmpORPHAN02.tmp")));
    for (const char* kept : {"tmpOTHERS01.tmp", "tmpEMPTY001.tmp", "tmpLONGER01.tmp", "tmpKEEP.tmp", "tmporphan03.tmp"})
        EXPECT_TRUE(std::filesystem::exists(file(kept))) << kept;

    // The next start leaves the running copy's file alone, and removes it once that copy has ended
    // without deleting it (here: the file is copied to an orphan's name while nobody holds the copy).
    const TempDatabaseFile next(Bytes);
    EXPECT_TRUE(std::filesystem::exists(running.Path()));
    std::filesystem::copy_file(running.Path(), file("tmpORPHAN04.tmp"));
    EXPECT_EQ(RemoveStaleTempDatabases(Bytes), 1);
    EXPECT_TRUE(std::filesystem::exists(running.Path()));
    EXPECT_TRUE(std::filesystem::exists(next.Path()));
}

TEST(TempDatabase, FailsClearlyWhenNoFileCanBeCreated)
{
    ScratchFolder folder;
    TemporaryFolderOverride redirect(folder.Path() / "missing");
    try {
        WriteTempDatabaseFile(Bytes);
        FAIL() << "wrote into a folder that does not exist";
    } catch (const Error& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("无法确定临时文件夹")) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

TEST(TempDatabase, TheCopyOfTheDatabaseOpensWithTheKey)
{
    ScratchFolder folder;
    TemporaryFolderOverride redirect(folder.Path());
    const std::string catalogue = ombrix::test::ReadFile(OMBRIX_TEST_CATALOGUE);
    const std::vector<unsigned char> bytes(catalogue.begin(), catalogue.end());
    TempDatabaseFile file(bytes);
    Database db = Database::Open(file.Path(), CatalogueKeyHex());
    auto query = db.Prepare("SELECT value FROM options ORDER BY rowid");
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.Text(0), "2.10");
}
#endif

TEST(TempDatabase, RefusesAnEmptyResource)
{
    // An empty file would open as a new, empty database; the program says its files are damaged.
    try {
        TempDatabaseFile file(std::span<const unsigned char>{});
        FAIL() << "an empty resource was written";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "程序文件损坏，请重新下载新程序文件！");
    }
}

TEST(TempDatabase, TheProgramCarriesTheCatalogueResource)
{
    // Only that it is there: its contents are checked when it is built.
    EXPECT_FALSE(FindResource("STORM").empty());
}

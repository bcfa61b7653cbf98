// The program's folders and the installation of delivered pictures.
#include "storage/Paths.h"
#include "storage/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ombrix;

namespace {
class TempFolder
{
public:
    TempFolder()
    {
        path_ = fs::temp_directory_path() /
                ("ombrix-paths-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }
    std::string Text() const { return PathToUtf8(path_) + "/"; }

private:
    fs::path path_;
};

void Touch(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}
} // namespace

TEST(Paths, ProfileDirHasOneSeparatorBeforeTheMakersFolder)
{
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    EXPECT_EQ(ProfileDirFrom("/home/u/.local/share"), "/home/u/.local/share" + sep + "nubivo" + sep + "Nimbeo" + sep);
    EXPECT_EQ(ProfileDirFrom("/home/u/.local/share/"), "/home/u/.local/share/nubivo" + sep + "Nimbeo" + sep);
    EXPECT_EQ(ProfileDirFrom("C:\\Users\\u\\AppData\\Roaming\\"),
              "C:\\Users\\u\\AppData\\Roaming\\nubivo" + sep + "Nimbeo" + sep);
}

TEST(Paths, ChineseNamesRoundTrip)
{
    const std::string name = "/tmp/自定义暴雨强度公式.txt";
    EXPECT_EQ(PathToUtf8(PathFromUtf8(name)), name);
}

TEST(Paths, DeliveredPicturesAreInstalledOnce)
{
    TempFolder app;
    Touch(app.Path() / "update" / "res" / "北京" / "area.png");
    InstallDeliveredPictures(app.Text());
    EXPECT_TRUE(fs::exists(app.Path() / "res" / "北京" / "area.png"));
    EXPECT_FALSE(fs::exists(app.Path() / "update"));
}

TEST(Paths, ExistingResFolderLeavesTheDeliveryAlone)
{
    TempFolder app;
    fs::create_directories(app.Path() / "res");
    Touch(app.Path() / "update" / "res" / "new.png");
    InstallDeliveredPictures(app.Text());
    EXPECT_FALSE(fs::exists(app.Path() / "res" / "new.png"));
    EXPECT_TRUE(fs::exists(app.Path() / "update" / "res" / "new.png"));
}

TEST(Paths, NoDeliveryCreatesAnEmptyResFolder)
{
    TempFolder app;
    InstallDeliveredPictures(app.Text());
    EXPECT_TRUE(fs::is_directory(app.Path() / "res"));
}

TEST(Paths, AFailedPictureCopyLeavesNoResFolderAndKeepsTheDelivery)
{
    TempFolder app;
    Touch(app.Path() / "update" / "res" / "a.png");
    // A pipe cannot be copied as a file: the copy fails after the folder was begun.
    ASSERT_EQ(::mkfifo(PathToUtf8(app.Path() / "update" / "res" / "b.png").c_str(), 0600), 0);
    InstallDeliveredPictures(app.Text());
    // No half-filled res that the next start would take as installed; the delivery waits for it.
    EXPECT_FALSE(fs::exists(app.Path() / "res"));
    EXPECT_FALSE(fs::exists(app.Path() / "res.partial"));
    EXPECT_TRUE(fs::exists(app.Path() / "update" / "res" / "a.png"));
    fs::remove(app.Path() / "update" / "res" / "b.png");
    Touch(app.Path() / "update" / "res" / "b.png");
    InstallDeliveredPictures(app.Text());
    EXPECT_TRUE(fs::exists(app.Path() / "res" / "b.png"));
    EXPECT_FALSE(fs::exists(app.Path() / "update"));
}

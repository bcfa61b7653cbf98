// The share package: a private folder of its own, the GBK information file, the attachments, the archive.
#include "maintenance/SharePackage.h"

#include "ScratchFolder.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <map>
#include <string>

using namespace ombrix;
using ombrix::test::ScratchFolder;

namespace {

/// Every file of a zip archive with its content, read back with libzip.
std::map<std::string, std::string> ArchiveFiles(const std::string& path)
{
    std::map<std::string, std::string> files;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive)
        return files;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
        std::string bytes(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        files[stat.name] = bytes;
    }
    zip_discard(archive);
    return files;
}

} // namespace

TEST(SharePackage, FolderIsFreshPrivateAndRemoved)
{
    ScratchFolder parent;
    // Another user's folder or link of a fixed name is never taken over.
    std::filesystem::create_directory(parent.Path() / "formula_share");
    std::string path;
    {
        const ShareFolder first(PathToUtf8(parent.Path()));
        const ShareFolder second(PathToUtf8(parent.Path()));
        path = first.Path();
        EXPECT_NE(first.Path(), second.Path());
        const auto permissions = std::filesystem::status(PathFromUtf8(path)).permissions();
        EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);
        WriteFileAtomically(path + "/x.txt", "x");
    }
    EXPECT_FALSE(std::filesystem::exists(PathFromUtf8(path)));
    EXPECT_TRUE(std::filesystem::exists(parent.Path() / "formula_share"));
}

TEST(SharePackage, ArchiveHoldsTheGbkInformationAndTheAttachments)
{
    ScratchFolder sources;
    std::filesystem::create_directories(sources.Path() / "a");
    std::filesystem::create_directories(sources.Path() / "b");
    WriteFileAtomically(sources.File("a/图.png"), "first");
    WriteFileAtomically(sources.File("b/图.png"), "second");
    WriteFileAtomically(sources.File("说明.pdf"), "pdf");

    ShareContent content;
    content.memo = "请审核";
    content.source = "某市气象局2019";
    content.customLines = {"// 注释", "50001|北京|北京|4369|2011|0.811||8|0.711", "0|12"};
    content.attachments = {sources.File("a/图.png"), sources.File("说明.pdf"), sources.File("已删除.doc"),
                           sources.File("b/图.png")};
    const ShareFolder folder;
    const std::string archive = BuildSharePackage(folder, content);
    EXPECT_TRUE(archive.ends_with(".zip"));

    const std::map<std::string, std::string> files = ArchiveFiles(archive);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at("图.png"), "second"); // the later attachment of a name wins
    EXPECT_EQ(files.at("说明.pdf"), "pdf");
    EXPECT_EQ(files.at("信息.txt"), Utf8ToGbk("留言=请审核\r\n出处=某市气象局2019\r\n// 注释\r\n"
                                              "50001|北京|北京|4369|2011|0.811||8|0.711\r\n0|12\r\n"));

    // Without attachments the archive holds the information file alone.
    const ShareFolder bare;
    EXPECT_EQ(ArchiveFiles(BuildSharePackage(bare, {})).size(), 1u);
}

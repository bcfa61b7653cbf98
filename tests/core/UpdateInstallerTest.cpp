// Update packages: signatures, the archive and list checks, and the installation into a program folder.
#include "update/UpdateInstaller.h"
#include "Error.h"
#include "ScratchFolder.h"
#include "storage/AtomicFile.h"
#include "text/Codec.h"
#include "update/PackageBuilder.h"
#include "update/PackageSignature.h"
#include "update/UpdateKey.h"
#include "update/UpdatePackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ombrix;
using ombrix::test::ScratchFolder;

namespace {

/// Every file and folder under `root` with its content, to compare a folder before and after.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> items;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = PathToUtf8(entry.path().lexically_relative(root));
        items[relative] = entry.is_directory() ? std::string("<folder>") : ReadFileBytes(PathToUtf8(entry.path()));
    }
    return items;
}

std::string Read(const fs::path& file)
{
    return ReadFileBytes(PathToUtf8(file));
}

void Write(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    WriteFileAtomically(PathToUtf8(file), bytes);
}

/// A program folder with version 2.10 installed and the user's own files beside it.
struct ProgramFolder
{
    ScratchFolder folder;
    Ed25519KeyPair keys = GenerateEd25519KeyPair();

    ProgramFolder()
    {
        Write(Path() / "Ombrix Ver2.10", "old program");
        Write(Path() / "软件说明书.pdf", "old manual");
        Write(Path() / "res" / "北京.jpg", "old picture");
        Write(Path() / "更新日志.txt", "old log");
        Write(Path() / "update.ini", "old list");
        Write(Path() / "自定义暴雨强度公式.txt", "user formulas");
        Write(Path() / "自定义管道.ini", "user pipes");
    }

    const fs::path& Path() const { return folder.Path(); }
    std::string AppDir() const { return PathToUtf8(Path()); }
    fs::path Package() const { return PathFromUtf8(PackageFileOf(AppDir())); }

    /// Puts the archive of `files` where the download leaves it; returns its signature.
    std::string Deliver(const std::vector<PackageFile>& files)
    {
        fs::create_directories(Package().parent_path());
        WriteZipArchive(PathToUtf8(Package()), files);
        return SignPackage(PathToUtf8(Package()), keys.privateKey);
    }

    UpdateInstallation Installation(const std::string& signature) const
    {
        UpdateInstallation installation;
        installation.appDir = AppDir();
        installation.runningExecutable = PathToUtf8(Path() / "Ombrix Ver2.10");
        installation.processId = 4242;
        installation.previousFiles = {"Ombrix Ver2.10", "软件说明书.pdf", "res/北京.jpg", "更新日志.txt", "update.ini"};
        installation.signature = signature;
        installation.publicKey = keys.publicKey;
        installation.style = ReplacementStyle::Shell;
        return installation;
    }
};

/// A package's list as the service's tools write it: GBK without a byte-order mark.
std::string List(const char* utf8)
{
    return Utf8ToGbk(utf8);
}

const char* const NewList = "Ombrix Ver2.11\r\n软件说明书.pdf\r\nres\\天津-天津.jpg\r\ndata\\tables\\a.txt\r\n"
                            "自定义管道.ini\r\nupdate.ini\r\n";

std::vector<PackageFile> NewVersion()
{
    return {
        {"Ombrix Ver2.11", "new program", 0100755}, {"软件说明书.pdf", "new manual"},
        {"res/天津-天津.jpg", "new picture"},       {"data/tables/a.txt", "new data"},
        {"自定义管道.ini", "the package's pipes"},  {"update.ini", List(NewList)},
    };
}

} // namespace

TEST(PackageSignature, VerifiesOnlyTheSignedPackageWithItsKey)
{
    ScratchFolder scratch;
    const std::string package = scratch.File("p.zip");
    WriteFileAtomically(package, "package bytes");
    const Ed25519KeyPair keys = GenerateEd25519KeyPair();
    const Ed25519KeyPair other = GenerateEd25519KeyPair();
    EXPECT_EQ(Ed25519PublicKeyOf(keys.privateKey), keys.publicKey);
    const std::string signature = SignPackage(package, keys.privateKey);
    EXPECT_NO_THROW(VerifyPackageSignature(package, signature, keys.publicKey));

    EXPECT_THROW(VerifyPackageSignature(package, signature, other.publicKey), Error);
    EXPECT_THROW(VerifyPackageSignature(package, SignPackage(package, other.privateKey), keys.publicKey), Error);
    EXPECT_THROW(VerifyPackageSignature(package, signature.substr(0, 63), keys.publicKey), Error);
    EXPECT_THROW(VerifyPackageSignature(package, "", keys.publicKey), Error);
    WriteFileAtomically(package, "package byteS");
    EXPECT_THROW(VerifyPackageSignature(package, signature, keys.publicKey), Error);
    EXPECT_EQ(HexDecode(HexEncode(keys.publicKey)), keys.publicKey);
    EXPECT_THROW(HexDecode("abc"), Error);
    EXPECT_THROW(HexDecode("zz"), Error);
}

TEST(PackagePaths, SafeRelativePaths)
{
    EXPECT_EQ(SafeRelativePath("res\\北京.jpg"), "res/北京.jpg");
    EXPECT_EQ(SafeRelativePath("a/b/c.txt"), "a/b/c.txt");
    EXPECT_EQ(SafeRelativePath("Ombrix Ver2.11.exe"), "Ombrix Ver2.11.exe");
    for (const char* path : {"", "/etc/passwd", "\\x", "C:\\x.exe", "c:x", "../x", "res\\..\\..\\x", "a/./b", "a//b",
                             "a/", "..", "x:stream", "a\tb", "res\\.. \\x", "a...", "a?b", "a|b"})
        EXPECT_THROW(SafeRelativePath(path), Error) << path;
}

TEST(PackagePaths, FileListEncodingsAndBlankLines)
{
    const std::vector<std::string> expected = {"Ombrix Ver2.11.exe", "res/北京.jpg", "update.ini"};
    const std::string text = "Ombrix Ver2.11.exe\r\n\r\n  res\\北京.jpg  \r\nupdate.ini";
    EXPECT_EQ(ParsePackageFileList(Utf8ToGbk(text)), expected);
    EXPECT_EQ(ParsePackageFileList("\xEF\xBB\xBF" + text), expected);
    EXPECT_EQ(ParsePackageFileList(std::string(ByteOrderMark(TextEncoding::Utf16Le)) +
                                   EncodeText(text, TextEncoding::Utf16Le)),
              expected);
    EXPECT_TRUE(ParsePackageFileList("").empty());
    try {
        ParsePackageFileList("a.txt\r\n..\\..\\b.txt\r\n");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("第2行"), std::string::npos) << e.what();
    }
}

TEST(PackagePaths, PreviousVersionListSkipsWhatItMayNotRemove)
{
    const std::string list = Utf8ToGbk("Ombrix Ver2.10.exe\r\n软件说明书.pdf\r\nres\\北京.jpg\r\n..\\other.txt\r\n"
                                       "C:\\Windows\\x.dll\r\n\r\n更新日志.txt\r\nupdate.ini");
    EXPECT_EQ(ParsePreviousVersionList(list), (std::vector<std::string>{"Ombrix Ver2.10.exe", "软件说明书.pdf",
                                                                        "res/北京.jpg", "更新日志.txt", "update.ini"}));
}

TEST(UpdateScripts, WindowsBatchFileHasExactlyItsFiveLines)
{
    EXPECT_EQ(WindowsUpdateScript("C:\\Program Files\\Ombrix\\Ombrix Ver2.10.exe"),
              "@echo on\r\n:try\r\ndel \"C:\\Program Files\\Ombrix\\Ombrix Ver2.10.exe\"\r\n"
              "if exist \"C:\\Program Files\\Ombrix\\Ombrix Ver2.10.exe\" goto try\r\ndel %0");
    // A "%" would otherwise be read as a variable by the batch file.
    EXPECT_NE(WindowsUpdateScript("C:\\100%\\a.exe").find("\r\ndel \"C:\\100%%\\a.exe\"\r\n"), std::string::npos);
}

TEST(UpdateScripts, ShellScriptQuotesThePath)
{
    const std::string script = ShellUpdateScript("/opt/o'mbrix/$(rm -rf ~)/ombrix", 77);
    EXPECT_NE(script.find("while kill -0 77 "), std::string::npos);
    EXPECT_NE(script.find("rm -f -- '/opt/o'\\''mbrix/$(rm -rf ~)/ombrix'\n"), std::string::npos) << script;
    EXPECT_NE(script.find("rm -f -- \"$0\""), std::string::npos);
}

TEST(UpdateInstall, PutsTheNewVersionInPlaceAndKeepsTheUsersFiles)
{
    ProgramFolder program;
    const std::string signature = program.Deliver(NewVersion());
    std::vector<int> advances;
    UpdateInstallation installation = program.Installation(signature);
    installation.advance = [&advances](int amount) { advances.push_back(amount); };

    const InstallOutcome outcome = InstallPackage(installation);

    ASSERT_TRUE(outcome.completed);
    const fs::path& app = program.Path();
    EXPECT_EQ(Read(app / "Ombrix Ver2.11"), "new program");
    EXPECT_EQ(Read(app / "软件说明书.pdf"), "new manual");
    EXPECT_EQ(Read(app / "res" / "天津-天津.jpg"), "new picture");
    EXPECT_EQ(Read(app / "data" / "tables" / "a.txt"), "new data"); // a new subfolder is created
    EXPECT_EQ(Read(app / "update.ini"), List(NewList));
    EXPECT_FALSE(fs::exists(app / "res" / "北京.jpg"));
    EXPECT_FALSE(fs::exists(app / "更新日志.txt"));
    EXPECT_FALSE(fs::exists(app / "update"));
    // The user's files, though the package lists one of them.
    EXPECT_EQ(Read(app / "自定义暴雨强度公式.txt"), "user formulas");
    EXPECT_EQ(Read(app / "自定义管道.ini"), "user pipes");
    // The running program stays for the script, which removes it after the program has ended.
    EXPECT_EQ(Read(app / "Ombrix Ver2.10"), "old program");
    EXPECT_EQ(outcome.programsToStart, std::vector<std::string>{PathToUtf8(app / "Ombrix Ver2.11")});
    EXPECT_NE(fs::status(app / "Ombrix Ver2.11").permissions() & fs::perms::owner_exec, fs::perms::none);
    ASSERT_EQ(outcome.script, PathToUtf8(app / "update.sh"));
    EXPECT_EQ(Read(app / "update.sh"), ShellUpdateScript(PathToUtf8(app / "Ombrix Ver2.10"), 4242));
    EXPECT_EQ(advances, (std::vector<int>{450000, 450000, 100000}));
    for (const auto& entry : fs::recursive_directory_iterator(app))
        EXPECT_EQ(PathToUtf8(entry.path()).find(".ombrix-"), std::string::npos) << entry.path();
}

TEST(UpdateInstall, WindowsStyleStartsTheExeFilesAndWritesTheBatchFile)
{
    ProgramFolder program;
    Write(program.Path() / "Ombrix Ver2.10.exe", "old program");
    std::vector<PackageFile> files = {{"Ombrix Ver2.11.EXE", "new program"},
                                      {"readme.txt", "text"},
                                      {"update.ini", List("Ombrix Ver2.11.EXE\r\nreadme.txt\r\n")}};
    UpdateInstallation installation = program.Installation(program.Deliver(files));
    installation.style = ReplacementStyle::WindowsBatch;
    installation.runningExecutable = PathToUtf8(program.Path() / "Ombrix Ver2.10.exe");

    const InstallOutcome outcome = InstallPackage(installation);

    EXPECT_EQ(outcome.programsToStart, std::vector<std::string>{PathToUtf8(program.Path() / "Ombrix Ver2.11.EXE")});
    ASSERT_EQ(outcome.script, PathToUtf8(program.Path() / "update.bat"));
    EXPECT_EQ(Read(program.Path() / "update.bat"),
              Utf8ToGbk(WindowsUpdateScript(PathToUtf8(program.Path() / "Ombrix Ver2.10.exe"))));
    EXPECT_FALSE(fs::exists(program.Path() / "update.ini")); // not listed by the package, the old one goes
}

TEST(UpdateInstall, APackageReplacingTheRunningProgramLeavesTheOldFileToTheScript)
{
    ProgramFolder program;
    std::vector<PackageFile> files = {{"Ombrix Ver2.10", "rebuilt program", 0100755},
                                      {"update.ini", List("Ombrix Ver2.10\r\n")}};
    const InstallOutcome outcome = InstallPackage(program.Installation(program.Deliver(files)));
    EXPECT_EQ(Read(program.Path() / "Ombrix Ver2.10"), "rebuilt program");
    // The script removes the old program's file under the name it was moved to, never the new one.
    const std::string aside = PathToUtf8(program.Path() / "Ombrix Ver2.10") + ".ombrix-old";
    EXPECT_EQ(Read(PathFromUtf8(aside)), "old program");
    EXPECT_EQ(Read(PathFromUtf8(outcome.script)), ShellUpdateScript(aside, 4242));
}

TEST(UpdateInstall, APackageWithoutAProgramKeepsTheRunningOne)
{
    ProgramFolder program;
    std::vector<PackageFile> files = {{"res/天津.png", "picture"}, {"update.ini", List("res\\天津.png\r\n")}};
    const InstallOutcome outcome = InstallPackage(program.Installation(program.Deliver(files)));
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(Read(program.Path() / "Ombrix Ver2.10"), "old program");
    EXPECT_EQ(outcome.programsToStart, std::vector<std::string>{PathToUtf8(program.Path() / "Ombrix Ver2.10")});
    EXPECT_TRUE(outcome.script.empty());
}

TEST(UpdateInstall, RefusedPackagesLeaveTheProgramFolderAsItWas)
{
    struct Case
    {
        const char* name;
        std::vector<PackageFile> files;
        const char* reason;
    };
    const Case cases[] = {
        {"zip-slip", {{"../evil.txt", "x"}, {"update.ini", List("a.txt\r\n")}}, "不安全"},
        {"zip-slip inside a folder", {{"res/../../evil.txt", "x"}, {"update.ini", ""}}, "不安全"},
        {"absolute entry", {{"/tmp/evil.txt", "x"}, {"update.ini", ""}}, "不安全"},
        {"drive letter", {{"C:/evil.txt", "x"}, {"update.ini", ""}}, "不安全"},
        {"link", {{"res/link", "/etc/passwd", 0120777}, {"update.ini", List("res\\link\r\n")}}, "链接"},
        {"no list", {{"Ombrix Ver2.11", "new", 0100755}}, "缺少文件清单"},
        {"list names a missing file", {{"a.txt", "a"}, {"update.ini", List("a.txt\r\nb.txt\r\n")}}, "不在更新包中"},
        {"list leaves the folder", {{"a.txt", "a"}, {"update.ini", List("a.txt\r\n..\\a.txt\r\n")}}, "不安全"},
        {"file where a folder must go",
         {{"更新日志.txt/x.txt", "x"}, {"a.txt", "a"}, {"update.ini", List("a.txt\r\n更新日志.txt\\x.txt\r\n")}},
         "文件夹"},
    };
    for (const Case& c : cases) {
        ProgramFolder program;
        const auto before = Snapshot(program.Path());
        const std::string signature = program.Deliver(c.files);
        try {
            InstallPackage(program.Installation(signature));
            ADD_FAILURE() << c.name << ": installed";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_EQ(Snapshot(program.Path()), before) << c.name;
    }
}

TEST(UpdateInstall, TamperedTruncatedOrOversizedPackagesChangeNothing)
{
    auto expectRefused = [](ProgramFolder& program, const std::string& signature, const char* reason) {
        try {
            InstallPackage(program.Installation(signature));
            ADD_FAILURE() << "installed";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(program.Package())); // the refused package is deleted
    };
    {
        SCOPED_TRACE("a byte changed after signing");
        ProgramFolder program;
        const auto before = Snapshot(program.Path());
        const std::string signature = program.Deliver(NewVersion());
        std::string bytes = Read(program.Package());
        bytes[bytes.size() / 2] ^= 1;
        WriteFileAtomically(PathToUtf8(program.Package()), bytes);
        expectRefused(program, signature, "签名");
        EXPECT_EQ(Snapshot(program.Path()), before);
    }
    {
        SCOPED_TRACE("signed by another key");
        ProgramFolder program;
        const auto before = Snapshot(program.Path());
        program.Deliver(NewVersion());
        expectRefused(program, SignPackage(PathToUtf8(program.Package()), GenerateEd25519KeyPair().privateKey), "签名");
        EXPECT_EQ(Snapshot(program.Path()), before);
    }
    {
        SCOPED_TRACE("a truncated download, even one signed as it is");
        ProgramFolder program;
        const auto before = Snapshot(program.Path());
        program.Deliver(NewVersion());
        const std::string bytes = Read(program.Package());
        WriteFileAtomically(PathToUtf8(program.Package()), bytes.substr(0, bytes.size() - 40));
        expectRefused(program, SignPackage(PathToUtf8(program.Package()), program.keys.privateKey), "更新包无效");
        EXPECT_EQ(Snapshot(program.Path()), before);
    }
    {
        SCOPED_TRACE("unpacks to more than the limit");
        ProgramFolder program;
        program.Deliver({{"a.bin", std::string(3000, 'a')}, {"b.bin", std::string(3000, 'b')}, {"update.ini", ""}});
        EXPECT_NO_THROW(UpdatePackage::Open(PathToUtf8(program.Package()), 6100));
        try {
            UpdatePackage::Open(PathToUtf8(program.Package()), 5000);
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("解压后超过"), std::string::npos) << e.what();
        }
    }
}

TEST(UpdateInstall, CancelBeforeTheNewFilesChangesNothing)
{
    for (int stopAt : {1, 2}) {
        ProgramFolder program;
        const auto before = Snapshot(program.Path());
        UpdateInstallation installation = program.Installation(program.Deliver(NewVersion()));
        int asked = 0;
        installation.cancelled = [&] { return ++asked >= stopAt; };
        EXPECT_FALSE(InstallPackage(installation).completed);
        EXPECT_EQ(Snapshot(program.Path()), before) << "cancelled at question " << stopAt;
    }
}

TEST(UpdatePackageBuilder, PackagesAReleaseFolderWithItsList)
{
    ScratchFolder release;
    Write(release.Path() / "Ombrix Ver2.11", "program");
    fs::permissions(release.Path() / "Ombrix Ver2.11", fs::perms::owner_exec, fs::perm_options::add);
    Write(release.Path() / "res" / "北京.jpg", "picture");
    Write(release.Path() / "update.ini", "stale list");
    ScratchFolder out;
    BuildUpdatePackage(PathToUtf8(release.Path()), out.File("p.zip"));

    const UpdatePackage package = UpdatePackage::Open(out.File("p.zip"));
    EXPECT_EQ(package.FileList(), (std::vector<std::string>{"Ombrix Ver2.11", "res/北京.jpg", "update.ini"}));
    EXPECT_TRUE(package.EntryOf("Ombrix Ver2.11").executable);
    EXPECT_FALSE(package.EntryOf("res/北京.jpg").executable);
}

TEST(UpdatePackageBuilder, BuiltInListNamesTheFilesThisBuildInstalls)
{
    const std::vector<std::string> files = PreviousVersionFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_NE(std::find(files.begin(), files.end(), "软件说明书.pdf"), files.end());
    EXPECT_EQ(files.back(), "update.ini");
}

TEST(UpdatePackageBuilder, ReleaseToolSignsWithTheKeyFromTheEnvironment)
{
    ScratchFolder release;
    Write(release.Path() / "Ombrix Ver2.11", "program");
    ScratchFolder out;
    const Ed25519KeyPair keys = GenerateEd25519KeyPair();
    const std::string package = out.File("update.zip");
    const std::string command = "OMBRIX_UPDATE_PRIVATE_KEY=" + HexEncode(keys.privateKey) +
                                " '" OMBRIX_MAKE_UPDATE "' '" + PathToUtf8(release.Path()) + "' '" + package +
                                "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_NO_THROW(VerifyPackageSignature(package, Read(PathFromUtf8(package + ".sig")), keys.publicKey));
    EXPECT_EQ(UpdatePackage::Open(package).FileList(), (std::vector<std::string>{"Ombrix Ver2.11", "update.ini"}));
    // Without a key it refuses and writes nothing.
    const std::string noKey = "env -u OMBRIX_UPDATE_PRIVATE_KEY '" OMBRIX_MAKE_UPDATE "' '" +
                              PathToUtf8(release.Path()) + "' '" + out.File("other.zip") + "' 2> /dev/null";
    EXPECT_NE(std::system(noKey.c_str()), 0);
    EXPECT_FALSE(fs::exists(PathFromUtf8(out.File("other.zip"))));
}

TEST(UpdateInstall, AnUnpackingFailureTakesBackWhatWasUnpacked)
{
    ProgramFolder program;
    // A leftover update folder whose "b" is a folder: the second file cannot be unpacked.
    fs::create_directories(program.Path() / "update" / "b" / "kept");
    const auto before = Snapshot(program.Path());
    UpdateInstallation installation = program.Installation(
        program.Deliver({{"a/new.txt", "a"}, {"b", "b"}, {"update.ini", List("a\\new.txt\r\nb\r\n")}}));
    installation.updateFolderExisted = true;
    try {
        InstallPackage(installation);
        ADD_FAILURE() << "installed";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("同名的文件夹已存在"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Snapshot(program.Path()), before);
}

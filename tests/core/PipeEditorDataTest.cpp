// The pipe parameter editor's material: loading, the save check, and the one atomic write.
#include "tools/PipeEditorData.h"

#include "Error.h"
#include "ScratchFolder.h"
#include "hydraulics/CataloguePipeCatalogue.h"
#include "hydraulics/MemoryPipeCatalogue.h"
#include "storage/AtomicFile.h"
#include "text/IniFile.h"
#include "tools/PipeTool.h"

#include <gtest/gtest.h>

using namespace ombrix;

namespace {

MemoryPipeCatalogue Database()
{
    MemoryPipeCatalogue catalogue;
    catalogue.AddDatabaseMaterial({"PVC-U管", {"75", "110", "160"}, {"70.4", "103.6", "152"}, "dn", 0.009, "塑料管"});
    return catalogue;
}

PipeEditorMaterial Supplier()
{
    return {"供应商PE管", "de", "0.009", "塑料管", {{"75", "66"}, {"110", "96.8"}, {"160", "141"}}};
}

/// The material's data as every pipe search reads it from the custom file.
PipeMaterialData Lookup(const std::string& file, const std::string& name)
{
    PipeMaterialData base;
    base.name = name;
    return MaterialFromCustomSection(IniFile::Load(file), name, base);
}

} // namespace

TEST(PipeEditorData, LoadsTheDatabaseRowWithoutACustomSection)
{
    test::ScratchFolder folder;
    const PipeEditorMaterial material = LoadPipeEditorMaterial(Database(), folder.File("自定义管道.ini"), "PVC-U管");
    EXPECT_EQ(material.prefix, "dn");
    EXPECT_EQ(material.roughness, "0.009");
    EXPECT_EQ(material.category, "塑料管");
    EXPECT_EQ(material.rows, (std::vector<PipeEditorRow>{{"75", "70.4"}, {"110", "103.6"}, {"160", "152"}}));

    const PipeEditorMaterial unknown = LoadPipeEditorMaterial(Database(), "", "无此管材");
    EXPECT_TRUE(unknown.rows.empty());
    EXPECT_TRUE(unknown.roughness.empty());
}

TEST(PipeEditorData, LoadsTheCustomSectionAndShowsEveryEntryItHolds)
{
    test::ScratchFolder folder;
    const std::string file = folder.File("自定义管道.ini");
    // The inner list is the longer one: its last entry gets a row of its own, with an empty diameter.
    WriteFileAtomically(file, "\xef\xbb\xbf[PVC-U管]\r\nDiamter=75|110\r\nInnerDiamter=\"70 .4\"|103.6|152\r\n"
                              "Prefix=De\r\nCrudeRadio=0.0085\r\nPipeType=钢管\r\n");
    const PipeEditorMaterial material = LoadPipeEditorMaterial(Database(), file, "PVC-U管");
    EXPECT_EQ(material.prefix, "De");
    EXPECT_EQ(material.roughness, "0.0085");
    EXPECT_EQ(material.category, "钢管");
    EXPECT_EQ(material.rows, (std::vector<PipeEditorRow>{{"75", "70 .4"}, {"110", "103.6"}, {"", "152"}}));
}

TEST(PipeEditorData, SaveThenLookupUsesTheEditedDiameters)
{
    test::ScratchFolder folder;
    const std::string file = folder.File("自定义管道.ini");
    MemoryPipeCatalogue catalogue = Database();
    PipeEditorMaterial edited = LoadPipeEditorMaterial(catalogue, file, "PVC-U管");
    edited.rows.push_back({"200", "190.2"});
    edited.rows[0].innerDiameter = "71";
    SavePipeEditorMaterial(file, edited);

    const PipeMaterialData data = Lookup(file, "PVC-U管");
    EXPECT_EQ(data.nominalDiameters, (std::vector<std::string>{"75", "110", "160", "200"}));
    EXPECT_EQ(data.innerDiameters, (std::vector<std::string>{"71", "103.6", "152", "190.2"}));
    EXPECT_EQ(data.roughness, 0.009);
    // A flow only the added diameter carries at 10 ‰ (inner 152 carries 22.79 L/s).
    PipeToolInputs inputs;
    inputs.flowText = "30";
    inputs.slopeText = "10";
    const PipeToolOutcome outcome = PipeToolCalc(data, inputs);
    ASSERT_EQ(outcome.kind, PipeToolOutcome::Kind::Success);
    EXPECT_EQ(outcome.search.nominalDiameter, 200);

    // The editor reads back what it saved.
    const PipeEditorMaterial reloaded = LoadPipeEditorMaterial(catalogue, file, "PVC-U管");
    EXPECT_EQ(reloaded.rows, edited.rows);
    EXPECT_EQ(reloaded.category, "塑料管");
}

TEST(PipeEditorData, SaveKeepsOtherSectionsCommentsAndTheEncoding)
{
    test::ScratchFolder folder;
    const std::string file = folder.File("自定义管道.ini");
    const std::string bom = "\xef\xbb\xbf";
    WriteFileAtomically(file, bom + "; 本公司常用管材\r\n[铸铁管A]\r\nDiamter=100|150\r\nInnerDiamter=103|152\r\n"
                                    "Prefix=DN\r\nCrudeRadio=0.013\r\nPipeType=铸铁管\r\nNote=保留\r\n\r\n"
                                    "[供应商PE管]\r\nDiamter=50\r\nInnerDiamter=44\r\nExtra=1\r\n");
    SavePipeEditorMaterial(file, Supplier());
    EXPECT_EQ(ReadFileBytes(file),
              bom + "; 本公司常用管材\r\n[铸铁管A]\r\nDiamter=100|150\r\nInnerDiamter=103|152\r\n"
                    "Prefix=DN\r\nCrudeRadio=0.013\r\nPipeType=铸铁管\r\nNote=保留\r\n\r\n"
                    "[供应商PE管]\r\nDiamter=75|110|160\r\nInnerDiamter=66|96.8|141\r\nExtra=1\r\nPrefix=de\r\n"
                    "CrudeRadio=0.009\r\nPipeType=塑料管\r\n");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"自定义管道.ini"})); // no temporary file left
}

TEST(PipeEditorData, ANewFileIsGbkAndAValueWithABlankIsQuoted)
{
    test::ScratchFolder folder;
    const std::string file = folder.File("自定义管道.ini");
    PipeEditorMaterial material = Supplier();
    material.rows[1].diameter = "110 ";
    SavePipeEditorMaterial(file, material);
    const std::string bytes = ReadFileBytes(file);
    EXPECT_EQ(bytes.rfind("[\xb9\xa9\xd3\xa6\xc9\xcc"
                          "PE\xb9\xdc]\r\n",
                          0),
              0u)
        << bytes; // [供应商PE管] in GBK
    EXPECT_NE(bytes.find("Diamter=75|\"110 \"|160\r\n"), std::string::npos) << bytes;
    EXPECT_EQ(Lookup(file, "供应商PE管").nominalDiameters, (std::vector<std::string>{"75", "110 ", "160"}));
}

TEST(PipeEditorData, ARefusedSaveNamesTheRowAndWritesNothing)
{
    struct Case
    {
        const char* what;
        void (*change)(PipeEditorMaterial&);
        const char* message;
    } cases[] = {
        {"empty row", [](PipeEditorMaterial& m) { m.rows.insert(m.rows.begin() + 1, PipeEditorRow{}); },
         "第2行的管径“”不是正数"},
        {"text diameter", [](PipeEditorMaterial& m) { m.rows[2].diameter = "DN160"; }, "第3行的管径“DN160”不是正数"},
        {"missing inner", [](PipeEditorMaterial& m) { m.rows[0].innerDiameter = ""; }, "第1行的计算内径“”不是正数"},
        {"zero inner", [](PipeEditorMaterial& m) { m.rows[1].innerDiameter = "0"; }, "第2行的计算内径“0”不是正数"},
        {"not rising", [](PipeEditorMaterial& m) { std::swap(m.rows[1], m.rows[2]); }, "第3行的管径110不大于上一行"},
        {"repeated", [](PipeEditorMaterial& m) { m.rows[1].diameter = "75"; }, "第2行的管径75不大于上一行"},
        {"roughness zero", [](PipeEditorMaterial& m) { m.roughness = "0"; }, "粗糙系数“0”不是正数"},
        {"Hazen-Williams value", [](PipeEditorMaterial& m) { m.roughness = "130"; }, "n应小于1"},
        {"roughness empty", [](PipeEditorMaterial& m) { m.roughness = ""; }, "粗糙系数“”不是正数"},
        {"no rows", [](PipeEditorMaterial& m) { m.rows.clear(); }, "至少需要一个管径"},
        {"blank name", [](PipeEditorMaterial& m) { m.name = "  "; }, "名称"},
        {"bracket in name", [](PipeEditorMaterial& m) { m.name = "PE]管"; }, "不能含有"},
        {"not in GBK", [](PipeEditorMaterial& m) { m.prefix = "\xf0\x9f\x98\x80"; }, ""},
    };
    test::ScratchFolder folder;
    const std::string file = folder.File("自定义管道.ini");
    const std::string before = "[供应商PE管]\r\nDiamter=50|63\r\nInnerDiamter=44|55\r\nCrudeRadio=0.009\r\n";
    WriteFileAtomically(file, before);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PipeEditorMaterial material = Supplier();
        c.change(material);
        try {
            SavePipeEditorMaterial(file, material);
            ADD_FAILURE() << "saved";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadFileBytes(file), before);
    }
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"自定义管道.ini"}));
}

TEST(PipeEditorData, AFileThatCannotBeReadIsNeverOverwritten)
{
    test::ScratchFolder folder;
    const std::string file = folder.File("自定义管道.ini");
    const std::string damaged = "[a]\r\nDiamter=\xff\xfe\xff\r\n"; // not GBK
    WriteFileAtomically(file, damaged);
    EXPECT_THROW(SavePipeEditorMaterial(file, Supplier()), Error);
    EXPECT_EQ(ReadFileBytes(file), damaged);
    // A folder that does not exist: the error names the file.
    try {
        SavePipeEditorMaterial(folder.File("无此目录/自定义管道.ini"), Supplier());
        ADD_FAILURE() << "saved";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("自定义管道.ini"), std::string::npos) << e.what();
    }
}

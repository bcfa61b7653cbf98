// The program's pipe catalogue: the test catalogue's pipe table with a custom pipe file over it.
#include "CatalogueTestSupport.h"

#include "catalogue/FormulaDatabase.h"
#include "hydraulics/CataloguePipeCatalogue.h"
#include "hydraulics/PipeSearch.h"
#include "storage/Database.h"
#include "text/Codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ombrix;
using ombrix::test::ScratchFolder;

namespace {

class PipeCatalogueFile : public testing::Test
{
protected:
    ScratchFolder folder;
    Database db = Database::Open(ombrix::test::CopyOfTestCatalogue(folder), CatalogueKeyHex());
    FormulaDatabase queries{db};
    CataloguePipeCatalogue pipes{queries, folder.File("自定义管道.ini")};

    void WriteCustomFile(const std::string& text)
    {
        ombrix::test::WriteFile(folder.Path() / PathFromUtf8("自定义管道.ini"), Utf8ToGbk(text));
    }
};

} // namespace

TEST_F(PipeCatalogueFile, TheWholeListReadsAsEachMaterialDoes)
{
    // A custom section over a database material, one over nothing, two of one name in different case
    // (values come from the first of them), and a section that names no listed material.
    WriteCustomFile("[排水铸铁管]\r\nDiamter=100|150\r\nInnerDiamter=\"98\"|147\r\nPrefix=DN\r\nCrudeRadio=0.014\r\n"
                    "[甲管]\r\nDiamter=50\r\nInnerDiamter=48\r\nCrudeRadio=x\r\n"
                    "[乙管]\r\nDiamter=60\r\nInnerDiamter=58\r\nCrudeRadio=0.01\r\n"
                    "[Pipe]\r\nDiamter=10\r\nInnerDiamter=9\r\n"
                    "[PIPE]\r\nDiamter=20\r\nInnerDiamter=19\r\n");
    const std::vector<std::string> names = pipes.MaterialNames();
    EXPECT_EQ(names, (std::vector<std::string>{"PVC-U管", "排水铸铁管", "焊接钢管", "PIPE", "乙管", "甲管"}));

    const std::vector<PipeMaterialData> materials = pipes.Materials();
    ASSERT_EQ(materials.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const PipeMaterialData one = pipes.MaterialData(names[i]);
        EXPECT_EQ(materials[i].name, one.name);
        EXPECT_EQ(materials[i].nominalDiameters, one.nominalDiameters) << names[i];
        EXPECT_EQ(materials[i].innerDiameters, one.innerDiameters) << names[i];
        EXPECT_EQ(materials[i].prefix, one.prefix) << names[i];
        EXPECT_EQ(materials[i].roughness, one.roughness) << names[i];
        EXPECT_EQ(materials[i].category, one.category) << names[i];
    }
    EXPECT_EQ(materials[1].nominalDiameters, (std::vector<std::string>{"100", "150"}));
    EXPECT_EQ(materials[1].innerDiameters, (std::vector<std::string>{"98", "147"}));
    EXPECT_EQ(materials[1].category, "铸铁管");                                 // always the database's
    EXPECT_EQ(materials[3].nominalDiameters, (std::vector<std::string>{"10"})); // the first "pipe" section
    EXPECT_EQ(materials[5].roughness, 0.0);                                     // "x" reads as 0
}

TEST_F(PipeCatalogueFile, TenThousandSectionsAreReadOnceForTheWholeList)
{
    // Read once per material, this file would make listing the pipes quadratic in its length.
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "[管" + std::to_string(i) + "]\r\nDiamter=100|150\r\nInnerDiamter=98|147\r\nCrudeRadio=0.01\r\n";
    WriteCustomFile(text);
    const std::vector<PipeMaterialData> materials = pipes.Materials();
    ASSERT_EQ(materials.size(), 3u + 10000u);
    EXPECT_EQ(materials[3].name, "管9999");
    EXPECT_EQ(materials.back().name, "管0");
    EXPECT_EQ(materials.back().innerDiameters, (std::vector<std::string>{"98", "147"}));
}

TEST_F(PipeCatalogueFile, ASearchNamesTheMaterialAndTheValueAtFault)
{
    WriteCustomFile("[坏管]\r\nDiamter=100|abc|200\r\nInnerDiamter=98|147|196\r\nCrudeRadio=0.013\r\n"
                    "[负管]\r\nDiamter=100|150\r\nInnerDiamter=98|-147\r\nCrudeRadio=0.013\r\n"
                    "[短管]\r\nDiamter=100|150\r\nInnerDiamter=98\r\nCrudeRadio=0.013\r\n"
                    "[光管]\r\nDiamter=100\r\nInnerDiamter=98\r\nCrudeRadio=0\r\n");
    struct Case
    {
        const char* material;
        bool byInner;
        const char* problem;
    } cases[] = {
        {"坏管", false, "管材“坏管”的公称直径第2项“abc”不是数值"},
        {"负管", true, "管材“负管”的计算内径第2项“-147”不是正数"},
        {"短管", false, "管材“短管”的计算内径只有1项，少于公称直径的项数"},
        {"光管", false, "管材“光管”的粗糙系数0不是正数"},
        {"无此管", false, "管材“无此管”没有管径数据（管材表和自定义管道中都没有该管材）"},
    };
    for (const Case& c : cases) {
        // 0.1 m³/s is more than the first diameter carries, so the search reaches the bad entry.
        const PipeSearchResult found = FindPipeForFlow(pipes.MaterialData(c.material), c.byInner, 0.1, 1.0, 10);
        EXPECT_FALSE(found.success) << c.material;
        EXPECT_EQ(found.problem, c.problem);
    }
    // A flow the good first entry carries is found before the bad one is read.
    const PipeSearchResult small = FindPipeForFlow(pipes.MaterialData("坏管"), false, 0.0001, 1.0, 10);
    EXPECT_TRUE(small.success);
    EXPECT_EQ(small.problem, "");
    // Running out of diameters is no fault of the data.
    const PipeSearchResult large = FindPipeForFlow(pipes.MaterialData("PVC-U管"), false, 100, 1.0, 10);
    EXPECT_FALSE(large.success);
    EXPECT_EQ(large.problem, "");
}

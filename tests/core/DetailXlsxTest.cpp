// The xlsx calculation sheet: the filled template, escaping, blank and text cells, and what a failure
// leaves behind.
#include "DetailSheetFixtures.h"
#include "ScratchFolder.h"

#include "Error.h"
#include "detailcalc/DetailXlsx.h"
#include "storage/AtomicFile.h"
#include "storage/Resources.h"
#include "storage/ZipFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdlib>
#include <optional>

namespace ombrix {
namespace {

using test::ScratchFolder;
using ::testing::HasSubstr;
using ::testing::Not;

std::span<const unsigned char> Calcbook()
{
    return FindResource(CalcbookResource);
}

/// The parts of a workbook by name.
struct Package
{
    ScratchFolder folder;
    std::vector<std::string> names; ///< in the archive's order
    std::vector<bool> deflated;

    explicit Package(const std::string& bytes)
    {
        UnpackZipToFolder({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, folder.Path());
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i) {
            zip_stat_t stat;
            zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
            names.push_back(stat.name);
            deflated.push_back(stat.comp_method == ZIP_CM_DEFLATE);
        }
        if (archive)
            zip_discard(archive);
        zip_error_fini(&error);
    }
    std::string Part(const std::string& name) const { return ReadFileBytes(folder.File(name)); }
};

/// The texts of the shared-string items in order, markup removed (enough for plain items).
std::vector<std::string> SharedStringItems(const std::string& part)
{
    std::vector<std::string> items;
    std::size_t pos = 0;
    while ((pos = part.find("<si>", pos)) != std::string::npos) {
        const std::size_t end = part.find("</si>", pos);
        std::string text;
        bool inTag = false;
        for (std::size_t i = pos + 4; i < end; ++i) {
            if (part[i] == '<')
                inTag = true;
            else if (part[i] == '>')
                inTag = false;
            else if (!inTag)
                text += part[i];
        }
        items.push_back(text);
        pos = end;
    }
    return items;
}

/// Points the system's temporary folder at `folder` while it lives (TMPDIR is what the library reads).
class TemporaryFolderOverride
{
public:
    explicit TemporaryFolderOverride(const std::string& folder)
    {
        if (const char* old = std::getenv("TMPDIR"))
            old_ = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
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

TEST(DetailXlsxTest, ThreeSegmentsFillCountsRowsAndStringsInTableOrder)
{
    const Package book(BuildDetailXlsx(test::ThreeSegmentSheet(), Calcbook()));
    const std::string strings = book.Part("xl/sharedStrings.xml");
    EXPECT_THAT(strings, HasSubstr("count=\"40\" uniqueCount=\"40\""));
    const std::vector<std::string> items = SharedStringItems(strings);
    ASSERT_EQ(items.size(), 40u);
    EXPECT_EQ(items[0], "排水管道计算表");
    EXPECT_EQ(items[30], "管道坡降I*L&#10;（m）");
    // For each row: material, design diameter, segment number.
    EXPECT_EQ(items[31], "塑料管");
    EXPECT_EQ(items[32], "dn300");
    EXPECT_EQ(items[33], "1-2");
    EXPECT_EQ(items[34], "钢筋混凝土管 &amp; &lt;企标&gt; &quot;A&quot; &apos;B&apos;");
    EXPECT_EQ(items[36], "2-3");
    EXPECT_EQ(items[37], "PE管");
    EXPECT_EQ(items[39], "3-4");
    // The head: return period in the general format, the formula escaped, region with three spaces.
    EXPECT_THAT(strings, HasSubstr("P=3年"));
    EXPECT_THAT(strings, HasSubstr("q=14788.75696/(t+31.31144)^0.92764 &lt;L/s.ha&gt;"));
    EXPECT_THAT(strings, HasSubstr("地区: 广东-广州中心城区   </t>"));
    EXPECT_THAT(strings, HasSubstr("默认管材: 混凝土管 &amp; &quot;承插&quot;</t>"));

    const std::string sheet = book.Part("xl/worksheets/sheet1.xml");
    for (const char* row : {"<row r=\"14\"", "<row r=\"15\"", "<row r=\"16\""})
        EXPECT_THAT(sheet, HasSubstr(row));
    EXPECT_THAT(sheet, Not(HasSubstr("<row r=\"17\"")));
    // Row 14 comes right after the heading row 13, row by row.
    EXPECT_LT(sheet.find("<row r=\"13\""), sheet.find("<row r=\"14\""));
    EXPECT_LT(sheet.find("<row r=\"14\""), sheet.find("<row r=\"15\""));
    EXPECT_THAT(sheet, HasSubstr("<c r=\"A14\" s=\"7\" t=\"s\"><v>33</v></c><c r=\"B14\" s=\"9\"><v>50.00</v></c>"));
    EXPECT_THAT(sheet,
                HasSubstr("<c r=\"N15\" s=\"8\" t=\"s\"><v>34</v></c><c r=\"O15\" s=\"7\" t=\"s\"><v>35</v></c>"));
    EXPECT_THAT(sheet, HasSubstr("<c r=\"P16\" s=\"12\"><v>441.4</v></c>"));
    EXPECT_THAT(sheet, HasSubstr("<c r=\"L16\" s=\"9\"><v>-2.50</v></c>"));
    EXPECT_THAT(sheet, HasSubstr("<dimension ref=\"A1:T16\"/>"));
    EXPECT_THAT(book.Part("xl/workbook.xml"), HasSubstr("Sheet1!$A$1:$T$16</definedName>"));

    // The fragments are gone and no placeholder is left anywhere.
    ASSERT_EQ(book.names.size(), 12u);
    EXPECT_EQ(book.names.front(), "[Content_Types].xml");
    EXPECT_THAT(book.deflated, ::testing::Each(true));
    for (const std::string& name : book.names) {
        EXPECT_THAT(name, Not(HasSubstr("Row_")));
        EXPECT_THAT(book.Part(name), Not(HasSubstr("<!--"))) << name;
    }
}

TEST(DetailXlsxTest, BlankCellHasNoValueAndATextInANumberColumnStaysText)
{
    DetailSheet sheet = test::ThreeSegmentSheet();
    sheet.rows[0][16] = "约3‰ & <";
    sheet.rows[0][1] = " 50.00 ";
    sheet.rows[0][2] = ".5";
    const Package book(BuildDetailXlsx(sheet, Calcbook()));
    const std::string part = book.Part("xl/worksheets/sheet1.xml");
    EXPECT_THAT(part, HasSubstr("<c r=\"R16\" s=\"9\"></c><c r=\"S16\" s=\"11\"></c><c r=\"T16\" s=\"11\"></c>"));
    EXPECT_THAT(part, HasSubstr("<c r=\"G16\" s=\"11\"></c>"));
    EXPECT_THAT(
        part,
        HasSubstr("<c r=\"Q14\" s=\"12\" t=\"inlineStr\"><is><t xml:space=\"preserve\">约3‰ &amp; &lt;</t></is></c>"));
    EXPECT_THAT(part, HasSubstr("<c r=\"B14\" s=\"9\"><v>50.00</v></c>"));
    EXPECT_THAT(part, HasSubstr("<c r=\"C14\" s=\"10\"><v>0.5</v></c>"));
}

TEST(DetailXlsxTest, EmptySheetIsRefusedAndWritesNothing)
{
    ScratchFolder folder;
    DetailSheet sheet = test::ThreeSegmentSheet();
    sheet.rows.clear();
    try {
        ExportDetailXlsx(sheet, folder.File("结果.xlsx"), Calcbook());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "没有计算结果可以输出！");
    }
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(DetailXlsxTest, ExportReplacesTheTargetOnlyWithACompleteWorkbook)
{
    ScratchFolder folder;
    ScratchFolder temporary;
    const TemporaryFolderOverride tmp(PathToUtf8(temporary.Path()));
    const std::string target = folder.File("广东-广州中心城区 室外详算结果 & 'A'.xlsx");
    WriteFileAtomically(target, "old workbook");

    const std::span<const unsigned char> good = Calcbook();
    ASSERT_FALSE(good.empty());
    // A template that is no zip, and one whose sheet lacks the rows' placeholder.
    const std::string notZip = "PK\x03\x04 broken";
    std::string withoutRows;
    {
        ScratchFolder parts;
        UnpackZipToFolder(good, parts.Path());
        std::string sheet = ReadFileBytes(parts.File("xl/worksheets/sheet1.xml"));
        sheet.replace(sheet.find("<!--Row_sheet1-->"), 17, "");
        WriteFileAtomically(parts.File("xl/worksheets/sheet1.xml"), sheet);
        withoutRows = PackFolderToZip(parts.Path());
    }
    for (const std::string* broken : {&notZip, static_cast<const std::string*>(&withoutRows)}) {
        const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(broken->data()),
                                                   broken->size());
        EXPECT_THROW(ExportDetailXlsx(test::ThreeSegmentSheet(), target, bytes), Error);
        EXPECT_EQ(ReadFileBytes(target), "old workbook");
        EXPECT_EQ(folder.Entries().size(), 1u) << "a partial file was left beside the target";
        EXPECT_TRUE(temporary.Entries().empty()) << "the work folder was left behind";
    }
    try {
        ExportDetailXlsx(test::ThreeSegmentSheet(), target,
                         {reinterpret_cast<const unsigned char*>(withoutRows.data()), withoutRows.size()});
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("计算书模板已损坏"));
        EXPECT_THAT(e.what(), HasSubstr("Row_sheet1"));
    }

    ExportDetailXlsx(test::ThreeSegmentSheet(), target, Calcbook());
    EXPECT_EQ(ReadFileBytes(target).substr(0, 2), "PK");
    EXPECT_EQ(folder.Entries().size(), 1u);
    EXPECT_TRUE(temporary.Entries().empty()) << "the work folder was left behind";
}

TEST(DetailXlsxTest, MissingTargetFolderGivesAClearMessage)
{
    ScratchFolder folder;
    try {
        ExportDetailXlsx(test::ThreeSegmentSheet(), folder.File("没有的文件夹/结果.xlsx"), Calcbook());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("结果.xlsx"));
        EXPECT_THAT(e.what(), HasSubstr("文件夹不存在"));
    }
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(DetailSheetTest, CellsShowTheWorkbooksNumberFormats)
{
    struct Case
    {
        int column;
        std::string text;
        std::string shown;
        bool negative;
    };
    const Case cases[] = {
        {1, "50.00", "50.00", false},
        {3, "0.5000", "0.500", false}, // transferred area: the sheet shows three
                                       // decimals
        {3, "0.1235", "0.124", false}, // rounded half up
        {15, "441", "441.0", false},   // the diameter used, general format in the table
        {11, "-2.5", "(2.50)", true},  // negatives in parentheses
        {11, "-0.001", "0.00", false}, // …unless nothing but zeros is left
        {13, "钢管 & 1", "钢管 & 1", false},
        {14, "DN300", "DN300", false},
        {17, "", "", false},
        {16, "约3", "约3", false}, // a text in a number column stays as it is
    };
    for (const Case& c : cases) {
        const DetailSheetCell cell = FormatDetailSheetCell(c.column, c.text);
        EXPECT_EQ(cell.text, c.shown) << c.column << " " << c.text;
        EXPECT_EQ(cell.negative, c.negative) << c.column << " " << c.text;
    }
}

TEST(DetailSheetTest, SuggestedFileNamesHoldOnlyWhatAFileNameCan)
{
    EXPECT_EQ(DetailSheetFileName("广东", "广州中心城区", ".xlsx"), "广东-广州中心城区 室外详算结果.xlsx");
    EXPECT_EQ(DetailSheetFileName("某省", "A/B:C*?\"<>|", ".pdf"), "某省-A_B_C______ 室外详算结果.pdf");
}

} // namespace
} // namespace ombrix

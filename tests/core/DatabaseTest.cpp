// The SQLCipher wrapper: keys, connection settings, bound values and the column readers.
#include "CatalogueTestSupport.h"

#include "Error.h"
#include "storage/Database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

using namespace ombrix;
using ombrix::test::ScratchFolder;
using testing::HasSubstr;

namespace {

// Two different keys of 64 hexadecimal digits. KeyB is the wrong key for a file made with KeyA.
const std::string KeyA = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";
const std::string KeyB = "FFEEDDCCBBAA99887766554433221100FFEEDDCCBBAA99887766554433221100";

// Returns the message of a thrown Error, or "(no error)" when nothing is thrown, so tests can
// compare messages with EXPECT_EQ. Exceptions of other types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(Database, CreatesAnEncryptedFileThatOnlyItsKeyOpens)
{
    ScratchFolder folder;
    const std::string path = folder.File("new.db");
    {
        Database db = Database::Open(path, KeyA);
        db.Execute("CREATE TABLE t (x TEXT)");
        db.Execute("INSERT INTO t VALUES ('暴雨')");
    }
    // Page 1 is encrypted: no plain SQLite header, no plain text.
    const std::string bytes = ombrix::test::ReadFile(folder.Path() / "new.db");
    // Ensures at least 15 bytes for substr(0, 15), the length of "SQLite format 3".
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_NE(bytes.substr(0, 15), "SQLite format 3");
    EXPECT_EQ(bytes.find("暴雨"), std::string::npos);

    // The key in lower case is the same key.
    Database again = Database::Open(path, "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    auto query = again.Prepare("SELECT x FROM t");
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.Text(0), "暴雨");
}

TEST(Database, WrongKeyOrForeignFileFailsAtOpenWithSqlitesMessage)
{
    ScratchFolder folder;
    const std::string path = folder.File("a.db");
    {
        Database db = Database::Open(path, KeyA);
        db.Execute("CREATE TABLE t (x)");
    }
    // Both a wrong key and a file of 4096 'x' bytes fail in Open itself, with SQLite's own
    // message.
    EXPECT_EQ(ErrorOf([&] { Database::Open(path, KeyB); }), "file is encrypted or is not a database");

    ombrix::test::WriteFile(folder.Path() / "text.db", std::string(4096, 'x'));
    EXPECT_EQ(ErrorOf([&] { Database::Open(folder.File("text.db"), KeyA); }), "file is encrypted or is not a database");
}

TEST(Database, RefusesAKeyThatIsNotSixtyFourHexDigits)
{
    ScratchFolder folder;
    const std::string path = folder.File("k.db");
    // The keys tried are empty, 63 digits, 65 digits, and 64 characters containing the non-hex G.
    // Each is refused before any file is created, as the next check shows.
    for (const std::string& key : {std::string(), KeyA.substr(1), KeyA + "0", "G" + KeyA.substr(1)})
        EXPECT_THAT(ErrorOf([&] { Database::Open(path, key); }), HasSubstr("64 hexadecimal digits")) << key;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "k.db"));
}

TEST(Database, AppliesTheConnectionSettings)
{
    ScratchFolder folder;
    Database db = Database::Open(folder.File("s.db"), KeyA);
    // Reads the first column of the first row as text, so numeric settings are compared as
    // strings.
    const auto pragma = [&](const char* name) {
        auto query = db.Prepare(std::string("PRAGMA ") + name);
        query.Step();
        return query.Text(0);
    };
    EXPECT_EQ(pragma("cache_size"), "100000");
    EXPECT_EQ(pragma("temp_store"), "2"); // memory
    EXPECT_EQ(pragma("locking_mode"), "exclusive");
    EXPECT_EQ(pragma("encoding"), "UTF-8");
}

TEST(Database, BindsEveryKindOfValueAsAParameter)
{
    ScratchFolder folder;
    Database db = Database::Open(folder.File("b.db"), KeyA);
    db.Execute("CREATE TABLE v (t TEXT, i INTEGER, r REAL, z)");
    const std::string hostile = "x'); DROP TABLE v; --";
    auto insert = db.Prepare("INSERT INTO v VALUES (?1, ?2, ?3, ?4)");
    // Bind calls chain on the statement. An INSERT yields no row, so Step returns false. The
    // hostile text comes back unchanged, which shows it is bound rather than spliced into the SQL.
    insert.BindText(1, hostile).BindInt(2, std::numeric_limits<std::int64_t>::max()).BindDouble(3, 0.1).BindNull(4);
    EXPECT_FALSE(insert.Step());
    // Reset lets the same statement run again with the new bindings below.
    insert.Reset();
    insert.BindText(1, "").BindInt(2, -7).BindDouble(3, -2.5e-300).BindText(4, "管道");
    insert.Step();

    // ORDER BY rowid returns the rows in insertion order.
    auto query = db.Prepare("SELECT t, i, r, z FROM v ORDER BY rowid");
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.Text(0), hostile);
    EXPECT_EQ(query.Int(1), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(query.Double(2), 0.1);
    EXPECT_TRUE(query.IsNull(3));
    ASSERT_TRUE(query.Step());
    EXPECT_FALSE(query.IsNull(0)) << "an empty text is bound as '', not as NULL";
    EXPECT_EQ(query.Text(0), "");
    EXPECT_EQ(query.Int(1), -7);
    EXPECT_EQ(query.Double(2), -2.5e-300);
    EXPECT_EQ(query.Text(3), "管道");
    EXPECT_FALSE(query.Step());
}

TEST(Database, ReadsColumnsByNameWithoutRegardToCase)
{
    ScratchFolder folder;
    Database db = Database::Open(folder.File("n.db"), KeyA);
    db.Execute("CREATE TABLE pipe (PipeName TEXT, CrudeRadio REAL)");
    db.Execute("INSERT INTO pipe VALUES ('塑料管', 0.009)");
    auto query = db.Prepare("SELECT * FROM pipe");
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.ColumnIndex("pipename"), 0);
    EXPECT_EQ(query.Text("PIPENAME"), "塑料管");
    EXPECT_EQ(query.Double("crudeRADIO"), 0.009);
    // An unknown name fails with "no such column" and the name exactly as it was given.
    EXPECT_EQ(ErrorOf([&] { query.Text("Diamter"); }), "no such column: Diamter");
}

TEST(Database, ConvertsValuesOnlyWhenTheyReadAsTheStatedType)
{
    ScratchFolder folder;
    Database db = Database::Open(folder.File("c.db"), KeyA);
    // NULL reads as "" or 0. 2.0 reads as integer 2 but 2.5 does not, and ' +12 ' reads as 12
    // despite blanks and sign while '12a' fails. Integer 7 reads as text "7".
    auto query = db.Prepare("SELECT NULL, 2.0, 2.5, '12', ' +12 ', '12a', '0.5', 'abc', 7");
    ASSERT_TRUE(query.Step());
    EXPECT_EQ(query.Text(0), "");
    EXPECT_EQ(query.Int(0), 0);
    EXPECT_EQ(query.Double(0), 0);
    EXPECT_EQ(query.Int(1), 2);
    EXPECT_EQ(ErrorOf([&] { query.Int(2); }), "'2.5' is not a valid integer value");
    EXPECT_EQ(query.Int(3), 12);
    EXPECT_EQ(query.Int(4), 12);
    EXPECT_EQ(ErrorOf([&] { query.Int(5); }), "'12a' is not a valid integer value");
    EXPECT_EQ(query.Double(6), 0.5);
    EXPECT_EQ(ErrorOf([&] { query.Double(7); }), "'abc' is not a valid floating point value");
    EXPECT_EQ(query.Text(8), "7");
    EXPECT_EQ(query.Double(8), 7);
}

TEST(Database, ReportsSqlErrorsWithSqlitesMessage)
{
    ScratchFolder folder;
    Database db = Database::Open(folder.File("e.db"), KeyA);
    // Prepare fails on an unknown table with SQLite's message, and on a text holding two
    // statements.
    EXPECT_EQ(ErrorOf([&] { db.Prepare("SELECT * FROM missing"); }), "no such table: missing");
    EXPECT_THAT(ErrorOf([&] { db.Prepare("SELECT 1; SELECT 2"); }), HasSubstr("one SQL statement expected"));
    db.Execute("CREATE TABLE u (x UNIQUE)");
    db.Execute("INSERT INTO u VALUES (1)");
    auto insert = db.Prepare("INSERT INTO u VALUES (?1)");
    insert.BindInt(1, 1);
    // A UNIQUE violation shows at Step, not at Prepare. Binding index 2 on a one-parameter
    // statement fails as out of range.
    EXPECT_EQ(ErrorOf([&] { insert.Step(); }), "UNIQUE constraint failed: u.x");
    EXPECT_THAT(ErrorOf([&] { insert.BindInt(2, 1); }), HasSubstr("out of range"));
}

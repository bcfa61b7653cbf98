// The encrypted SQLite database: one RAII connection and its prepared statements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ombrix {

/// The raw 256-bit key of the formula database this build ships, as 64 hexadecimal digits. It is
/// derived from the deployment password when the program is built; the password itself is not part of
/// the program.
std::string_view CatalogueKeyHex();

/// One prepared statement of a Database. Values are always bound as parameters (indexes from 1), never
/// pasted into the statement text. The statement must not outlive its Database.
class Statement
{
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& BindText(int index, std::string_view value);
    Statement& BindInt(int index, std::int64_t value);
    Statement& BindDouble(int index, double value);
    Statement& BindNull(int index);

    /// Runs the statement to its next row: true when a row is available, false when it has finished.
    bool Step();
    /// Back to the start, keeping the bound values, so that the statement can run again.
    void Reset();

    int ColumnCount() const;
    std::string ColumnName(int column) const;
    /// The index of the result column called `name`, compared without regard to ASCII letter case;
    /// throws ombrix::Error when the result has no such column.
    int ColumnIndex(std::string_view name) const;

    bool IsNull(int column) const;
    /// The value as text; NULL reads as the empty text, numbers as SQLite writes them.
    std::string Text(int column) const;
    /// The value as a whole number; NULL reads as 0. A real with a fraction, or a text that is not a
    /// whole decimal number, throws ombrix::Error.
    std::int64_t Int(int column) const;
    /// The value as a real number; NULL reads as 0. A text that is not a number throws ombrix::Error.
    double Double(int column) const;

    std::string Text(std::string_view column) const { return Text(ColumnIndex(column)); }
    std::int64_t Int(std::string_view column) const { return Int(ColumnIndex(column)); }
    double Double(std::string_view column) const { return Double(ColumnIndex(column)); }

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    void Check(int resultCode) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

/// One connection to an SQLCipher database. Errors are ombrix::Error carrying SQLite's message.
class Database
{
public:
    /// Opens the database file at `path` (UTF-8), creating it when missing, with the raw key
    /// `rawKeyHex` (64 hexadecimal digits) and the connection settings the program always uses: a page
    /// cache of 100000 pages, temporary tables in memory, exclusive locking, UTF-8 text. Reads the
    /// schema once so that a wrong key or a file that is no database fails here, with SQLite's message.
    static Database Open(const std::string& path, std::string_view rawKeyHex);

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    bool IsOpen() const { return db_ != nullptr; }
    /// Closes the connection; every Statement must have been destroyed before.
    void Close();

    Statement Prepare(std::string_view sql);
    /// Runs statements without parameters and without results (schema, transactions).
    void Execute(const std::string& sql);

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

} // namespace ombrix

// The encrypted SQLite database: one RAII connection and its prepared statements.
#include "storage/Database.h"

#include "DatabaseKey.h" // generated at build time: the raw key of the shipped catalogue
#include "Error.h"
#include "text/NumberFormat.h"
#include "text/Utf8.h"

#include <sqlcipher/sqlite3.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace ombrix {

std::string_view CatalogueKeyHex()
{
    return CatalogueRawKeyHex;
}

namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb))
            return false;
    }
    return true;
}

bool IsRawKeyHex(std::string_view hex)
{
    if (hex.size() != 64)
        return false;
    for (const char ch : hex)
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            return false;
    return true;
}

[[noreturn]] void ThrowSqliteError(sqlite3* db)
{
    throw Error(db ? sqlite3_errmsg(db) : "out of memory");
}

void ExecuteOn(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw Error(text);
    }
}

std::string TrimAsciiBlanks(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return std::string(text.substr(first, last - first));
}

} // namespace

// ---- Statement -------------------------------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), statement_(std::exchange(other.statement_, nullptr))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(statement_);
        db_ = std::exchange(other.db_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(statement_);
}

void Statement::Check(int resultCode) const
{
    if (resultCode != SQLITE_OK)
        ThrowSqliteError(db_);
}

Statement& Statement::BindText(int index, std::string_view value)
{
    // An empty view may have no data pointer; SQLite would bind that as NULL, not as "".
    static const char empty[] = "";
    const char* data = value.empty() ? empty : value.data();
    Check(sqlite3_bind_text64(statement_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::BindInt(int index, std::int64_t value)
{
    Check(sqlite3_bind_int64(statement_, index, value));
    return *this;
}

Statement& Statement::BindDouble(int index, double value)
{
    Check(sqlite3_bind_double(statement_, index, value));
    return *this;
}

Statement& Statement::BindNull(int index)
{
    Check(sqlite3_bind_null(statement_, index));
    return *this;
}

bool Statement::Step()
{
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset after the failure so that the statement can be bound and run again.
    const Error error(sqlite3_errmsg(db_));
    sqlite3_reset(statement_);
    throw error;
}

void Statement::Reset()
{
    // sqlite3_reset repeats the error of the last step; that error was reported by Step already.
    sqlite3_reset(statement_);
}

int Statement::ColumnCount() const
{
    return sqlite3_column_count(statement_);
}

std::string Statement::ColumnName(int column) const
{
    const char* name = sqlite3_column_name(statement_, column);
    return name ? name : "";
}

int Statement::ColumnIndex(std::string_view name) const
{
    const int count = ColumnCount();
    for (int i = 0; i < count; ++i)
        if (EqualsIgnoringAsciiCase(ColumnName(i), name))
            return i;
    throw Error("no such column: " + std::string(name));
}

bool Statement::IsNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string Statement::Text(int column) const
{
    const auto* text = sqlite3_column_text(statement_, column);
    if (!text)
        return {};
    const int size = sqlite3_column_bytes(statement_, column);
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::int64_t Statement::Int(int column) const
{
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(statement_, column);
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(statement_, column);
        // 2^63 is exactly representable; anything from it upward does not fit.
        if (value == std::trunc(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0)
            return static_cast<std::int64_t>(value);
        throw Error("'" + FormatGeneral(value) + "' is not a valid integer value");
    }
    default: {
        const std::string text = Text(column);
        const std::string trimmed = TrimAsciiBlanks(text);
        std::int64_t value = 0;
        const char* first = trimmed.data();
        const char* last = trimmed.data() + trimmed.size();
        if (!trimmed.empty() && trimmed.front() == '+')
            ++first;
        const auto [end, ec] = std::from_chars(first, last, value);
        if (trimmed.empty() || ec != std::errc() || end != last)
            throw Error("'" + QuoteForMessage(text) + "' is not a valid integer value");
        return value;
    }
    }
}

double Statement::Double(int column) const
{
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement_, column);
    default:
        return ParseNumberOrThrow(Text(column));
    }
}

// ---- Database --------------------------------------------------------------------------------------

Database Database::Open(const std::string& path, std::string_view rawKeyHex)
{
    if (!IsRawKeyHex(rawKeyHex))
        throw Error("the database key must be 64 hexadecimal digits");

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Database db(raw); // owns the handle from here on, also when opening failed
    if (rc != SQLITE_OK)
        ThrowSqliteError(raw);

    // Page encryption. The catalogue is "aes-256" page encryption: with SQLCipher 3 that is its default
    // cipher, AES-256 in CBC mode with a random IV per page and an HMAC-SHA1 per page; it is not set
    // explicitly because the builder and the program link the same library and so share its defaults.
    // The key is given raw, in SQLCipher's x'…' form, so that opening runs no PBKDF2 key derivation:
    // the key was derived from the password once, when the program was built.
    std::string key = "x'";
    key.append(rawKeyHex);
    key.push_back('\'');
    if (sqlite3_key(raw, key.data(), static_cast<int>(key.size())) != SQLITE_OK)
        ThrowSqliteError(raw);

    // Connection settings. Date-time storage needs nothing here: the catalogue holds no date columns.
    ExecuteOn(raw, "PRAGMA cache_size = 100000");
    ExecuteOn(raw, "PRAGMA temp_store = MEMORY");
    ExecuteOn(raw, "PRAGMA locking_mode = EXCLUSIVE");
    ExecuteOn(raw, "PRAGMA encoding = 'UTF-8'"); // takes effect only for a database created here

    // The first read decrypts page 1: a wrong key or a foreign file fails here, not in a later query.
    ExecuteOn(raw, "SELECT count(*) FROM sqlite_master");
    return db;
}

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        Close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Database::~Database()
{
    Close();
}

void Database::Close()
{
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

Statement Database::Prepare(std::string_view sql)
{
    if (!db_)
        throw Error("the database is not open");
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, &tail) != SQLITE_OK)
        ThrowSqliteError(db_);
    Statement result(db_, statement);
    if (!statement)
        throw Error("empty SQL statement");
    const std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
    if (!TrimAsciiBlanks(rest).empty())
        throw Error("one SQL statement expected: " + std::string(sql));
    return result;
}

void Database::Execute(const std::string& sql)
{
    if (!db_)
        throw Error("the database is not open");
    ExecuteOn(db_, sql);
}

} // namespace ombrix

// The command-line front end: one entry point and the table of subcommands.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ombrix::cli {

/// What a subcommand may use: where the program's own files are, and where to write.
struct CliContext
{
    std::string appDir; ///< folder of the executable, ending with a separator
    std::ostream& out;
    std::ostream& err;
    /// A catalogue database to use instead of the one built into the program (--catalogue, as the
    /// window takes one); empty: built-in.
    std::string catalogueFile = {};
};

/// A wrong command line (missing argument, unknown option): exit code 2 and the usage line.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

using CommandFunction = int (*)(const std::vector<std::string>& words, CliContext& context);

struct Command
{
    const char* name;
    const char* usage;   ///< the words after the name, for the help text
    const char* summary; ///< one line
    CommandFunction run;
};

/// Runs the command line `args` (without the program name). Returns the process exit code:
/// 0 success, 1 a failure of the calculation or data, 2 a usage error. A leading "--catalogue FILE"
/// sets context.catalogueFile for the subcommand.
int RunCli(const std::vector<std::string>& args, CliContext& context);

// Subcommands, one file each.
int CmdEval(const std::vector<std::string>& words, CliContext& context);
int CmdProvinces(const std::vector<std::string>& words, CliContext& context);
int CmdCities(const std::vector<std::string>& words, CliContext& context);
int CmdFormulas(const std::vector<std::string>& words, CliContext& context);
int CmdIntensity(const std::vector<std::string>& words, CliContext& context);
int CmdCalc(const std::vector<std::string>& words, CliContext& context);
int CmdDetail(const std::vector<std::string>& words, CliContext& context);
int CmdPipes(const std::vector<std::string>& words, CliContext& context);
int CmdCheckCatalogue(const std::vector<std::string>& words, CliContext& context);
int CmdCatalogue(const std::vector<std::string>& words, CliContext& context);
int CmdFormula(const std::vector<std::string>& words, CliContext& context);
int CmdPipeSize(const std::vector<std::string>& words, CliContext& context);
int CmdDitch(const std::vector<std::string>& words, CliContext& context);
int CmdIdf(const std::vector<std::string>& words, CliContext& context);
int CmdDesignStorm(const std::vector<std::string>& words, CliContext& context);

} // namespace ombrix::cli

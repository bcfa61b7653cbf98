// Command-line words of one subcommand: positional arguments, options with values, flags.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ombrix::cli {

/// Splits the words after the subcommand name. `valueOptions` lists the options that take a value
/// ("-P", "--formula" …); `flags` the options that stand alone ("--json"). Anything else starting with
/// "-" followed by a letter is an unknown option and makes Parse throw. A lone "-" or a negative
/// number is a positional word.
class CliArgs
{
public:
    CliArgs(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
            const std::set<std::string>& flags);

    const std::vector<std::string>& Positional() const { return positional_; }
    bool Flag(const std::string& name) const { return flags_.count(name) != 0; }
    std::optional<std::string> Value(const std::string& name) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
};

} // namespace ombrix::cli

// Output helpers shared by the subcommands: picker lists, terminal line ends, choice descriptions.
#pragma once

#include "Cli.h"
#include "CliArgs.h"

#include "catalogue/FormulaChoice.h"
#include "catalogue/NameIndex.h"

#include <optional>
#include <string>
#include <string_view>

namespace ombrix::cli {

/// Prints the names of a picker's index, all of them or, with --search KEY, those whose initials begin
/// with the key (as typing in the picker narrows it): one a line, or with --json an object holding
/// the key, `province` when given, and the list `listName` of names with their initials.
void PrintPickerNames(const NameIndex& index, const CliArgs& args, const char* listName,
                      const std::optional<std::string>& province, CliContext& context);

/// A calculation text with the window's CR LF line ends turned into "\n" for a terminal or a pipe.
std::string TerminalLines(std::string_view text);

/// How a city with automatic choice picks its formula, by calculation type ("按条件选择" …).
std::string CalcTypeText(int calcType);

/// A short English word for a choice kind, for scripts: "listed", "condition", "interpolation",
/// "table", "no-formula", "none".
const char* FormulaChoiceKindName(FormulaChoiceKind kind);

/// Whether two paths typed on the command line name the same file: the same existing file (through a
/// link or another spelling too), or the same path once made absolute when the file does not exist yet.
bool SameFile(const std::string& first, const std::string& second);

/// Throws a UsageError when `path`, the value of the output option `option`, names one of the files the
/// program keeps the user's data in: the custom formula file, the custom pipe file or the --catalogue file.
void RefuseProgramFile(const CliContext& context, const std::string& option, const std::string& path);

/// A formula type word as hexadecimal, "0x1111".
std::string FormulaTypeHex(std::int32_t type);

} // namespace ombrix::cli

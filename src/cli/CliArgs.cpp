// Command-line word splitting for the subcommands.
#include "CliArgs.h"

#include "Cli.h"
#include "text/Utf8.h"

#include <cctype>

namespace ombrix::cli {

namespace {
bool LooksLikeOption(const std::string& word)
{
    if (word.size() < 2 || word[0] != '-')
        return false;
    const unsigned char next = static_cast<unsigned char>(word[1]);
    return next == '-' || std::isalpha(next);
}
} // namespace

CliArgs::CliArgs(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
                 const std::set<std::string>& flags)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!LooksLikeOption(word)) {
            positional_.push_back(word);
            continue;
        }
        std::string name = word;
        std::optional<std::string> inlineValue;
        if (const auto eq = word.find('='); eq != std::string::npos && word.rfind("--", 0) == 0) {
            name = word.substr(0, eq);
            inlineValue = word.substr(eq + 1);
        }
        if (valueOptions.count(name)) {
            // "-P 5 … -P 50" is a slip in a script, not a choice: taking either value would compute with
            // a number the user may not have meant.
            if (values_.count(name))
                throw UsageError("选项 " + name + " 给出了两次");
            if (inlineValue) {
                values_[name] = *inlineValue;
            } else {
                if (i + 1 >= words.size())
                    throw UsageError("选项 " + name + " 缺少数值");
                values_[name] = words[++i];
            }
        } else if (flags.count(name) && !inlineValue) {
            flags_.insert(name);
        } else {
            throw UsageError("未知选项: " + QuoteForMessage(word));
        }
    }
}

std::optional<std::string> CliArgs::Value(const std::string& name) const
{
    const auto it = values_.find(name);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

} // namespace ombrix::cli

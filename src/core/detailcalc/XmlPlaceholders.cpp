// Splitting templates at their placeholder comments.
#include "detailcalc/XmlPlaceholders.h"

#include <algorithm>

namespace ombrix {

std::vector<TemplatePiece> SplitPlaceholders(std::string_view text, std::span<const std::string_view> names)
{
    std::vector<TemplatePiece> pieces;
    const auto appendLiteral = [&pieces](std::string_view literal) {
        if (literal.empty())
            return;
        if (pieces.empty() || pieces.back().slot >= 0)
            pieces.push_back({std::string(literal), -1});
        else
            pieces.back().text += literal;
    };
    constexpr std::string_view open = "<!--";
    constexpr std::string_view close = "-->";
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find(open, pos);
        if (start == text.npos)
            break;
        const std::size_t nameStart = start + open.size();
        const std::size_t end = text.find(close, nameStart);
        if (end == text.npos)
            break;
        const std::string_view name = text.substr(nameStart, end - nameStart);
        const auto found = std::find(names.begin(), names.end(), name);
        if (found == names.end()) {
            appendLiteral(text.substr(pos, end + close.size() - pos));
        } else {
            appendLiteral(text.substr(pos, start - pos));
            pieces.push_back({std::string(), static_cast<int>(found - names.begin())});
        }
        pos = end + close.size();
    }
    appendLiteral(text.substr(pos));
    return pieces;
}

} // namespace ombrix

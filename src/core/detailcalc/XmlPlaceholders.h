// Templates whose placeholders are XML comments, split once so that filling them is one linear pass.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// A piece of a split template: literal text, or the placeholder `names[slot]`.
struct TemplatePiece
{
    std::string text; ///< the literal text (empty for a placeholder)
    int slot = -1;    ///< index into the names, or -1 for literal text
};

/// Splits `text` at every comment "<!--" name "-->" whose name is one of `names`; other comments stay
/// part of the literal text. Adjacent literal text forms one piece, so literals and placeholders need
/// not alternate. The result, concatenated with each placeholder's own text, is `text` again.
std::vector<TemplatePiece> SplitPlaceholders(std::string_view text, std::span<const std::string_view> names);

} // namespace ombrix

// Text files as lists of lines that remember the encoding they were read in.
#pragma once

#include "text/Codec.h"

#include <string>
#include <string_view>
#include <vector>

namespace ombrix {

/// A text file in memory: its lines (UTF-8, without line ends) and how it is stored.
/// A file read with a byte-order mark keeps that encoding and its mark; any other file is GBK.
struct TextFile
{
    std::vector<std::string> lines;
    TextEncoding encoding = TextEncoding::Gbk;
    bool hasByteOrderMark = false;
};

/// Lines of a text: CR, LF and CR LF each end a line; a line end at the very end of the text
/// does not start another line. So "" gives no line, "a\r\n" gives {"a"}, "a\r\n\r\n" gives
/// {"a", ""} and "\r\n" gives {""}.
std::vector<std::string> SplitLines(std::string_view text);

/// Bytes to a TextFile: a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE, anything else is
/// read as GBK. Bytes that are invalid in that encoding throw ombrix::Error naming the line
/// (counted from 1) and the byte offset, so a damaged text is never taken for the file's content.
TextFile ParseTextFile(std::string_view bytes);

/// The stored form: the mark when the file has one (never for GBK), then every line followed by
/// CR LF. Throws ombrix::Error naming the line when a line holds a character the encoding cannot
/// hold, or a CR or LF (that would change the file's lines).
std::string SerializeTextFile(const TextFile& file);

/// ParseTextFile of the file at `path` (UTF-8). Errors name the file; a missing file is an error.
TextFile ReadTextFile(const std::string& path);

/// SerializeTextFile, written atomically over `path`; the old file survives any failure.
void WriteTextFile(const std::string& path, const TextFile& file);

} // namespace ombrix

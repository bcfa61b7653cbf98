// Text files as lists of lines with their remembered encoding.
#include "text/TextFile.h"

#include "Error.h"
#include "storage/AtomicFile.h"

#include <algorithm>

namespace ombrix {

namespace {

/// Line number (from 1) of the byte at `offset` of the undecoded text, counting line ends as
/// SplitLines does. Line ends are ASCII bytes in GBK and UTF-8 (a GBK trail byte is never below
/// 0x40) and whole 16-bit units in UTF-16.
std::size_t LineOfOffset(std::string_view body, std::size_t offset, TextEncoding encoding)
{
    const bool wide = encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
    const std::size_t step = wide ? 2 : 1;
    auto unitAt = [&](std::size_t pos) -> unsigned {
        if (!wide)
            return static_cast<unsigned char>(body[pos]);
        const auto first = static_cast<unsigned char>(body[pos]);
        const auto second = static_cast<unsigned char>(body[pos + 1]);
        return encoding == TextEncoding::Utf16Be ? (first << 8 | second) : (second << 8 | first);
    };
    std::size_t line = 1;
    const std::size_t end = std::min(offset, body.size());
    for (std::size_t pos = 0; pos + step <= end; pos += step) {
        const unsigned unit = unitAt(pos);
        if (unit == '\r') {
            ++line;
            if (pos + 2 * step <= end && unitAt(pos + step) == '\n')
                pos += step;
        } else if (unit == '\n') {
            ++line;
        }
    }
    return line;
}

std::string LineEnd(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16Le:
        return std::string("\r\0\n\0", 4);
    case TextEncoding::Utf16Be:
        return std::string("\0\r\0\n", 4);
    default:
        return "\r\n";
    }
}

} // namespace

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        if (end == text.npos) {
            lines.emplace_back(text.substr(pos));
            break;
        }
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

TextFile ParseTextFile(std::string_view bytes)
{
    TextFile file;
    if (const auto marked = DetectByteOrderMark(bytes)) {
        file.encoding = *marked;
        file.hasByteOrderMark = true;
    }
    const std::size_t markLength = ByteOrderMark(file.encoding).size();
    const std::string_view body = bytes.substr(markLength);
    std::string text;
    try {
        text = DecodeText(body, file.encoding);
    } catch (const DecodeError& error) {
        throw Error("第" + std::to_string(LineOfOffset(body, error.ByteOffset(), file.encoding)) + "行含有无效的" +
                    std::string(EncodingName(file.encoding)) + "编码（文件第" +
                    std::to_string(markLength + error.ByteOffset() + 1) + "字节）");
    }
    file.lines = SplitLines(text);
    return file;
}

std::string SerializeTextFile(const TextFile& file)
{
    std::string bytes;
    if (file.hasByteOrderMark)
        bytes += ByteOrderMark(file.encoding);
    const std::string lineEnd = LineEnd(file.encoding);
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        const std::string& line = file.lines[i];
        const std::string where = "第" + std::to_string(i + 1) + "行";
        if (line.find_first_of("\r\n") != std::string::npos)
            throw Error(where + "含有换行符");
        try {
            bytes += EncodeText(line, file.encoding);
        } catch (const Error& error) {
            throw Error(where + "：" + error.what());
        }
        bytes += lineEnd;
    }
    return bytes;
}

TextFile ReadTextFile(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    try {
        return ParseTextFile(bytes);
    } catch (const Error& error) {
        throw Error("无法读取文件“" + path + "”：" + error.what());
    }
}

void WriteTextFile(const std::string& path, const TextFile& file)
{
    std::string bytes;
    try {
        bytes = SerializeTextFile(file);
    } catch (const Error& error) {
        throw Error("无法保存文件“" + path + "”：" + error.what());
    }
    WriteFileAtomically(path, bytes);
}

} // namespace ombrix

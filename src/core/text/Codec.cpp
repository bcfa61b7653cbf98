// GBK through ICU; UTF-8 and UTF-16 by hand, strictly validated.
#include "text/Codec.h"

#include "text/Utf8.h"

#include <unicode/ucnv.h>
#include <unicode/utypes.h>

#include <cstdio>
#include <memory>

namespace ombrix {

namespace {

// ICU's table of code page 936 ("GBK" and "cp936" are aliases of it in ICU): 0x80 is the euro sign,
// 0xFF is U+F8F5, the user-defined areas are private-use characters, and every valid code round-trips.
constexpr const char* CodePage936 = "windows-936-2000";

struct ConverterCloser
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenCodePage936()
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(CodePage936, &status));
    if (U_FAILURE(status))
        throw Error(std::string("无法打开GBK编码转换：") + u_errorName(status));
    // Stop at the first invalid byte or unmappable character instead of substituting silently.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        throw Error(std::string("无法打开GBK编码转换：") + u_errorName(status));
    return converter;
}

bool IsAscii(std::string_view text)
{
    for (const char ch : text)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    return true;
}

DecodeError InvalidBytes(std::string_view encodingName, std::size_t offset)
{
    return DecodeError(
        "文本含有无效的" + std::string(encodingName) + "编码（第" + std::to_string(offset + 1) + "字节）", offset);
}

std::string CodePointName(char32_t ch)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(ch));
    return buffer;
}

/// UTF-16 code units to UTF-8. An unpaired surrogate is reported at its byte offset in UTF-16 bytes
/// (code page 936 yields no surrogates, so only UTF-16 input can fail here).
std::string Utf16ToUtf8(std::u16string_view units, std::string_view encodingName)
{
    std::string result;
    result.reserve(units.size() * 3 / 2);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t ch = units[i];
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                throw InvalidBytes(encodingName, i * 2);
            ch = 0x10000 + ((ch - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (ch >= 0xDC00 && ch <= 0xDFFF) {
            throw InvalidBytes(encodingName, i * 2);
        }
        AppendUtf8(result, ch);
    }
    return result;
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    if (FindInvalidUtf8(utf8) != std::string_view::npos)
        throw Error("文本不是有效的UTF-8，无法转换编码");
    std::u16string units;
    units.reserve(utf8.size());
    for (const char32_t ch : DecodeUtf8(utf8)) {
        if (ch >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(ch);
        }
    }
    return units;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    const std::string_view name = EncodingName(bigEndian ? TextEncoding::Utf16Be : TextEncoding::Utf16Le);
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    std::string result = Utf16ToUtf8(units, name);
    if (bytes.size() % 2 != 0)
        throw InvalidBytes(name, bytes.size() - 1);
    return result;
}

std::string EncodeUtf16(std::string_view utf8, bool bigEndian)
{
    std::string bytes;
    const std::u16string units = Utf8ToUtf16(utf8);
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

std::string DecodeGbk(std::string_view bytes)
{
    if (IsAscii(bytes))
        return std::string(bytes);
    Converter converter = OpenCodePage936();
    // One GBK character (one or two bytes) is one UTF-16 unit: the output cannot be longer.
    std::u16string units(bytes.size() + 1, u'\0');
    const char* source = bytes.data();
    UChar* target = units.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source, bytes.data() + bytes.size(), nullptr,
                   true, &status);
    if (U_FAILURE(status)) {
        // The source pointer stands after the bytes ICU rejected; step back over them.
        char invalid[32];
        int8_t invalidLength = sizeof invalid;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidChars(converter.get(), invalid, &invalidLength, &ignored);
        const std::size_t consumed = static_cast<std::size_t>(source - bytes.data());
        const std::size_t back = U_SUCCESS(ignored) ? static_cast<std::size_t>(invalidLength) : 0;
        throw InvalidBytes(EncodingName(TextEncoding::Gbk), consumed >= back ? consumed - back : 0);
    }
    units.resize(static_cast<std::size_t>(target - units.data()));
    return Utf16ToUtf8(units, EncodingName(TextEncoding::Gbk));
}

std::string EncodeGbk(std::string_view utf8, Unmappable unmappable)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    const std::u16string units = Utf8ToUtf16(utf8);
    Converter converter = OpenCodePage936();
    // A unit takes at most two bytes, a substituted character one.
    std::string bytes(units.size() * 2 + 4, '\0');
    const UChar* source = units.data();
    const UChar* const sourceLimit = units.data() + units.size();
    char* target = bytes.data();
    char* const targetLimit = bytes.data() + bytes.size();
    while (true) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter.get(), &target, targetLimit, &source, sourceLimit, nullptr, true, &status);
        if (U_SUCCESS(status))
            break;
        if (status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_CHAR_FOUND)
            throw Error(std::string("GBK编码转换失败：") + u_errorName(status));
        UChar invalid[8];
        int8_t invalidLength = 8;
        UErrorCode ignored = U_ZERO_ERROR;
        ucnv_getInvalidUChars(converter.get(), invalid, &invalidLength, &ignored);
        char32_t ch = U_SUCCESS(ignored) && invalidLength > 0 ? invalid[0] : ReplacementCharacter;
        if (invalidLength == 2 && ch >= 0xD800 && ch <= 0xDBFF)
            ch = 0x10000 + ((ch - 0xD800) << 10) + (invalid[1] - 0xDC00);
        if (unmappable == Unmappable::Fail) {
            std::string shown;
            AppendUtf8(shown, ch);
            throw Error("字符“" + shown + "”(" + CodePointName(ch) + ")不能以GBK编码保存");
        }
        *target++ = '?';
        ucnv_resetFromUnicode(converter.get());
    }
    bytes.resize(static_cast<std::size_t>(target - bytes.data()));
    return bytes;
}

} // namespace

std::string_view EncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Gbk:
        return "GBK";
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf16Le:
        return "UTF-16LE";
    case TextEncoding::Utf16Be:
        return "UTF-16BE";
    }
    return "";
}

std::string_view ByteOrderMark(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Gbk:
        return "";
    case TextEncoding::Utf8:
        return "\xEF\xBB\xBF";
    case TextEncoding::Utf16Le:
        return "\xFF\xFE";
    case TextEncoding::Utf16Be:
        return "\xFE\xFF";
    }
    return "";
}

std::optional<TextEncoding> DetectByteOrderMark(std::string_view bytes)
{
    for (const TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16Le, TextEncoding::Utf16Be})
        if (bytes.starts_with(ByteOrderMark(encoding)))
            return encoding;
    return std::nullopt;
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Gbk:
        return DecodeGbk(bytes);
    case TextEncoding::Utf8: {
        const std::size_t invalid = FindInvalidUtf8(bytes);
        if (invalid != std::string_view::npos)
            throw InvalidBytes(EncodingName(encoding), invalid);
        return std::string(bytes);
    }
    case TextEncoding::Utf16Le:
        return DecodeUtf16(bytes, false);
    case TextEncoding::Utf16Be:
        return DecodeUtf16(bytes, true);
    }
    return {};
}

std::string EncodeText(std::string_view utf8, TextEncoding encoding, Unmappable unmappable)
{
    switch (encoding) {
    case TextEncoding::Gbk:
        return EncodeGbk(utf8, unmappable);
    case TextEncoding::Utf8:
        if (!IsValidUtf8(utf8))
            throw Error("文本不是有效的UTF-8，无法转换编码");
        return std::string(utf8);
    case TextEncoding::Utf16Le:
        return EncodeUtf16(utf8, false);
    case TextEncoding::Utf16Be:
        return EncodeUtf16(utf8, true);
    }
    return {};
}

} // namespace ombrix

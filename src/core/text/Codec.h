// Text encodings at the file boundary: GBK (code page 936), UTF-8 and UTF-16, byte-order marks.
#pragma once

#include "Error.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ombrix {

/// The encodings text files come in. Gbk is code page 936 exactly: 0x80 is the euro sign, 0xFF is
/// U+F8F5 and the user-defined areas map to the private-use characters, so that every byte sequence
/// valid in code page 936 (one-byte codes, lead bytes 81–FE with trail bytes 40–7E and 80–FE)
/// round-trips unchanged.
enum class TextEncoding { Gbk, Utf8, Utf16Le, Utf16Be };

/// "GBK", "UTF-8", "UTF-16LE", "UTF-16BE".
std::string_view EncodingName(TextEncoding encoding);

/// The byte-order mark of an encoding (EF BB BF, FF FE, FE FF); empty for Gbk.
std::string_view ByteOrderMark(TextEncoding encoding);

/// The encoding whose byte-order mark begins `bytes`, or none. UTF-8 is tested first.
std::optional<TextEncoding> DetectByteOrderMark(std::string_view bytes);

/// Thrown by DecodeText for bytes that are not valid in the encoding. Reading is strict on
/// purpose: a text damaged on reading must never be written back over the user's file, so the
/// caller gets an error instead of replacement characters.
class DecodeError : public Error
{
public:
    DecodeError(const std::string& message, std::size_t byteOffset) : Error(message), byteOffset_(byteOffset) {}

    /// Offset of the first invalid byte in the text given to DecodeText.
    std::size_t ByteOffset() const { return byteOffset_; }

private:
    std::size_t byteOffset_;
};

/// `bytes` (without a byte-order mark) as UTF-8. Throws DecodeError naming the byte offset of the
/// first invalid sequence: in GBK a lead byte without its trail byte or an unassigned code, in UTF-8
/// any malformed sequence, in UTF-16 an odd length or an unpaired surrogate.
std::string DecodeText(std::string_view bytes, TextEncoding encoding);

/// What EncodeText does with a character the encoding cannot hold (only GBK can lack one).
enum class Unmappable { Fail, Substitute };

/// `utf8` in `encoding`, without a byte-order mark. A character that GBK cannot hold throws
/// ombrix::Error naming it (Unmappable::Fail), or becomes "?" (Unmappable::Substitute, for texts that
/// are only looked at, never stored). Text that is not valid UTF-8 throws.
std::string EncodeText(std::string_view utf8, TextEncoding encoding, Unmappable unmappable = Unmappable::Fail);

inline std::string GbkToUtf8(std::string_view gbk)
{
    return DecodeText(gbk, TextEncoding::Gbk);
}

inline std::string Utf8ToGbk(std::string_view utf8, Unmappable unmappable = Unmappable::Fail)
{
    return EncodeText(utf8, TextEncoding::Gbk, unmappable);
}

} // namespace ombrix

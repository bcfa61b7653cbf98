// Pinyin initial letters of Chinese names, read off their GB2312 codes: the key of the picker search.
#pragma once

#include <string>
#include <string_view>

namespace ombrix {

/// Row r (lead byte 0xD8 + r), column c (trail byte 0xA1 + c): the level-2 character's initial or ' '.
extern const char Gb2312Level2Initials[32][95];

/// The initial of the GB2312 character lead·trail: an upper-case letter, a blank (three level-2
/// characters have none), or 0 when the pair is no GB2312 hanzi.
char GetInitialLetter(unsigned char lead, unsigned char trail);

/// The initials of a name given as GBK bytes: bytes below 0xA0 pass through, a byte of 0xA0 or above
/// is taken with the next one as one character, a last single byte passes through; "[" and "]" are
/// dropped. The result is GBK bytes again (ASCII in practice).
std::string GetInitialsOfGbk(std::string_view gbk);

/// The initials a name is indexed and searched under (UTF-8 in, UTF-8 out). The name exactly "重庆"
/// gives "CQ" (its first character reads chong there, the code order would give Z). Any other text
/// goes through GetInitialsOfGbk on its GBK encoding. A character GBK cannot hold (and a byte that is
/// no valid UTF-8) has no initial and is left out; so is a byte of the result that is no GBK text on
/// its own. No input makes it throw: it runs on every key the user types.
std::string GetInitials(const std::string& utf8);

} // namespace ombrix

// A strict JSON syntax check for the tests of the --json output (RFC 8259 grammar, one value, UTF-8).
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace ombrix::test {

class JsonCheck
{
public:
    /// Empty when `text` is exactly one JSON value (with blanks around); otherwise what is wrong and where.
    static std::string Problem(std::string_view text)
    {
        JsonCheck check(text);
        check.Blanks();
        if (!check.Value())
            return check.problem_;
        check.Blanks();
        if (check.pos_ != text.size())
            return "text after the value at " + std::to_string(check.pos_);
        return {};
    }

private:
    explicit JsonCheck(std::string_view text) : text_(text) {}

    bool Fail(const char* what)
    {
        if (problem_.empty())
            problem_ = std::string(what) + " at " + std::to_string(pos_);
        return false;
    }
    bool AtEnd() const { return pos_ >= text_.size(); }
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
    void Blanks()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++pos_;
    }
    bool Literal(std::string_view word)
    {
        if (text_.substr(pos_, word.size()) != word)
            return Fail("bad literal");
        pos_ += word.size();
        return true;
    }
    bool Digits()
    {
        const std::size_t start = pos_;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9')
            ++pos_;
        return pos_ > start;
    }
    bool Number()
    {
        if (Peek() == '-')
            ++pos_;
        if (Peek() == '0')
            ++pos_;
        else if (!Digits())
            return Fail("bad number");
        if (Peek() == '.') {
            ++pos_;
            if (!Digits())
                return Fail("no digits after the point");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (Peek() == '+' || Peek() == '-')
                ++pos_;
            if (!Digits())
                return Fail("no exponent digits");
        }
        return true;
    }
    bool String()
    {
        ++pos_; // the opening quote
        while (!AtEnd()) {
            const auto ch = static_cast<unsigned char>(text_[pos_]);
            if (ch == '"') {
                ++pos_;
                return true;
            }
            if (ch < 0x20)
                return Fail("raw control character in a string");
            if (ch == '\\') {
                ++pos_;
                const char escape = Peek();
                if (escape == 'u') {
                    for (int i = 1; i <= 4; ++i) {
                        const char hex = pos_ + i < text_.size() ? text_[pos_ + i] : '\0';
                        if (!std::isxdigit(static_cast<unsigned char>(hex)))
                            return Fail("bad \\u escape");
                    }
                    pos_ += 5;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(escape) == std::string_view::npos || AtEnd())
                    return Fail("bad escape");
                ++pos_;
                continue;
            }
            // UTF-8: a lead byte and its continuation bytes (overlong forms are not checked here).
            int continuation = ch < 0x80 ? 0 : (ch >> 5) == 0x6 ? 1 : (ch >> 4) == 0xE ? 2 : (ch >> 3) == 0x1E ? 3 : -1;
            if (continuation < 0)
                return Fail("invalid UTF-8 lead byte");
            ++pos_;
            for (; continuation > 0; --continuation, ++pos_)
                if (AtEnd() || (static_cast<unsigned char>(text_[pos_]) >> 6) != 0x2)
                    return Fail("invalid UTF-8 continuation");
        }
        return Fail("unterminated string");
    }
    bool Members(char close, bool object)
    {
        ++pos_; // the opening bracket
        Blanks();
        if (Peek() == close) {
            ++pos_;
            return true;
        }
        while (true) {
            Blanks();
            if (object) {
                if (Peek() != '"')
                    return Fail("a key must be a string");
                if (!String())
                    return false;
                Blanks();
                if (Peek() != ':')
                    return Fail("':' expected");
                ++pos_;
                Blanks();
            }
            if (!Value())
                return false;
            Blanks();
            if (Peek() == ',') {
                ++pos_;
                continue;
            }
            if (Peek() == close) {
                ++pos_;
                return true;
            }
            return Fail("',' or a closing bracket expected");
        }
    }
    bool Value()
    {
        if (++depth_ > 100)
            return Fail("nested too deep");
        bool ok = false;
        switch (Peek()) {
        case '{':
            ok = Members('}', true);
            break;
        case '[':
            ok = Members(']', false);
            break;
        case '"':
            ok = String();
            break;
        case 't':
            ok = Literal("true");
            break;
        case 'f':
            ok = Literal("false");
            break;
        case 'n':
            ok = Literal("null");
            break;
        default:
            ok = Number();
        }
        --depth_;
        return ok;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::string problem_;
};

} // namespace ombrix::test

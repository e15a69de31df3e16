#include "catalogue/json.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace catalogue {

namespace {

// Deep enough for any description, shallow enough for the stack.
constexpr int kMaxDepth = 64;

struct Parser {
    const std::string& s;
    std::size_t at = 0;
    std::string error;

    bool fail(const char* what)
    {
        if (error.empty())
            error = std::string(what) + " at character " + std::to_string(at + 1);
        return false;
    }
    void space()
    {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r'))
            ++at;
    }
    bool literal(const char* word)
    {
        const std::string w = word;
        if (s.compare(at, w.size(), w) != 0)
            return fail("unexpected text");
        at += w.size();
        return true;
    }
    static void appendUtf8(std::string& out, unsigned cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    bool hex4(unsigned& v)
    {
        if (at + 4 > s.size())
            return fail("short \\u escape");
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s[at++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                return fail("bad \\u escape");
        }
        return true;
    }
    bool string(std::string& out)
    {
        ++at; // the opening quote
        while (at < s.size()) {
            const char c = s[at++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= s.size())
                break;
            const char e = s[at++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp = 0;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp < 0xDC00 && s.compare(at, 2, "\\u") == 0) {
                    at += 2;
                    unsigned low = 0;
                    if (!hex4(low))
                        return false;
                    cp = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
                } else if (cp >= 0xD800 && cp < 0xE000) {
                    cp = 0xFFFD;
                }
                appendUtf8(out, cp);
                break;
            }
            default: return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }
    bool number(double& v)
    {
        const std::size_t start = at;
        if (at < s.size() && s[at] == '-')
            ++at;
        while (at < s.size() && (std::isdigit(static_cast<unsigned char>(s[at])) || s[at] == '.' || s[at] == 'e' ||
                                 s[at] == 'E' || s[at] == '+' || s[at] == '-'))
            ++at;
        const auto r = std::from_chars(s.data() + start, s.data() + at, v);
        if (r.ec != std::errc() || r.ptr != s.data() + at || !std::isfinite(v))
            return fail("bad number");
        return true;
    }
    bool value(JsonValue& v, int depth)
    {
        if (depth > kMaxDepth)
            return fail("nested too deep");
        space();
        if (at >= s.size())
            return fail("unexpected end");
        const char c = s[at];
        if (c == '{') {
            v.kind = JsonValue::Kind::kObject;
            ++at;
            space();
            if (at < s.size() && s[at] == '}') {
                ++at;
                return true;
            }
            for (;;) {
                space();
                if (at >= s.size() || s[at] != '"')
                    return fail("expected a key");
                std::string key;
                if (!string(key))
                    return false;
                space();
                if (at >= s.size() || s[at] != ':')
                    return fail("expected ':'");
                ++at;
                JsonValue member;
                if (!value(member, depth + 1))
                    return false;
                v.members.push_back({std::move(key), std::move(member)});
                space();
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    continue;
                }
                if (at < s.size() && s[at] == '}') {
                    ++at;
                    return true;
                }
                return fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v.kind = JsonValue::Kind::kArray;
            ++at;
            space();
            if (at < s.size() && s[at] == ']') {
                ++at;
                return true;
            }
            for (;;) {
                JsonValue item;
                if (!value(item, depth + 1))
                    return false;
                v.items.push_back(std::move(item));
                space();
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    continue;
                }
                if (at < s.size() && s[at] == ']') {
                    ++at;
                    return true;
                }
                return fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::kString;
            return string(v.text);
        }
        if (c == 't' || c == 'f') {
            v.kind = JsonValue::Kind::kBool;
            v.boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            v.kind = JsonValue::Kind::kNull;
            return literal("null");
        }
        v.kind = JsonValue::Kind::kNumber;
        return number(v.number);
    }
};

} // namespace

const JsonValue* JsonValue::find(const std::string& key) const
{
    for (const auto& [name, value] : members)
        if (name == key)
            return &value;
    return nullptr;
}

std::optional<double> JsonValue::numberAt(const std::string& key) const
{
    const JsonValue* v = find(key);
    return v && v->kind == Kind::kNumber ? std::optional(v->number) : std::nullopt;
}

std::optional<std::string> JsonValue::textAt(const std::string& key) const
{
    const JsonValue* v = find(key);
    return v && v->kind == Kind::kString ? std::optional(v->text) : std::nullopt;
}

bool ParseJson(const std::string& text, JsonValue& out, std::string& error)
{
    Parser p{text, 0, {}};
    out = JsonValue{};
    if (!p.value(out, 0)) {
        error = p.error;
        return false;
    }
    p.space();
    if (p.at != text.size()) {
        p.fail("text after the end");
        error = p.error;
        return false;
    }
    return true;
}

} // namespace catalogue

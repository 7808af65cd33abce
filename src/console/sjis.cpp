#include "console/sjis.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>
#include <unordered_map>

namespace veldor::sjis {

namespace {

// ===== Code tables =====
// Built once from the C library's code page 932 converter: every single
// byte and every lead/trail pair is converted on its own.
struct Tables {
    std::array<char32_t, 256> single{};
    std::unique_ptr<std::array<char32_t, 65536>> pair = std::make_unique<std::array<char32_t, 65536>>();
    std::unordered_map<char32_t, std::uint16_t> reverse;

    Tables() {
        iconv_t cd = iconv_open("UTF-32LE", "CP932");
        auto convert = [&](const char* in, std::size_t len) -> char32_t {
            char out[8];
            char* ip = const_cast<char*>(in);
            char* op = out;
            std::size_t il = len;
            std::size_t ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0 || ol != 4) return 0;
            const auto* u = reinterpret_cast<const unsigned char*>(out);
            return static_cast<char32_t>(u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24));
        };
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            for (int b = 0; b < 256; ++b) {
                if (is_lead(static_cast<unsigned char>(b))) continue;
                const char c = static_cast<char>(b);
                single[b] = convert(&c, 1);
            }
            for (int lead = 0x81; lead <= 0xFC; ++lead) {
                if (!is_lead(static_cast<unsigned char>(lead))) continue;
                for (int trail = 0x40; trail <= 0xFC; ++trail) {
                    if (trail == 0x7F) continue;
                    const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                    (*pair)[lead << 8 | trail] = convert(two, 2);
                }
            }
            iconv_close(cd);
        } else {
            for (int b = 0; b < 0x80; ++b) single[b] = static_cast<char32_t>(b);
        }
        (*pair)[kBarLead << 8 | kBarTrail] = U'\u2500';
        // Lowest code first: the standard rows win over the vendor rows
        // that repeat some of their characters.
        for (int b = 0; b < 256; ++b)
            if (single[b] != 0 || b == 0) reverse.emplace(single[b], static_cast<std::uint16_t>(b));
        for (int code = 0x8100; code < 0x10000; ++code)
            if ((*pair)[code] != 0) reverse.emplace((*pair)[code], static_cast<std::uint16_t>(code));
        reverse[U'\u2500'] = static_cast<std::uint16_t>(kBarLead << 8 | kBarTrail);
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

}  // namespace

int width(std::string_view s) {
    int w = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (is_lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
            ++i;
            w += 2;
        } else {
            w += 1;
        }
    }
    return w;
}

char32_t to_unicode(unsigned char lead, unsigned char trail) {
    const Tables& t = tables();
    if (!is_lead(lead)) return t.single[lead];
    return (*t.pair)[lead << 8 | trail];
}

std::uint16_t from_unicode(char32_t cp) {
    const Tables& t = tables();
    auto it = t.reverse.find(cp);
    return it == t.reverse.end() ? 0 : it->second;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string from_utf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        int extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            ++i;  // stray continuation or invalid byte
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        if (!ok) {
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(extra) + 1;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        const std::uint16_t code = from_unicode(cp);
        if (code == 0) continue;
        if (code < 0x100) {
            out += static_cast<char>(code);
        } else {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
    }
    return out;
}

std::string to_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        char32_t cp = 0;
        if (is_lead(b)) {
            if (i + 1 < s.size()) {
                cp = to_unicode(b, static_cast<unsigned char>(s[i + 1]));
                ++i;
            }
        } else {
            cp = to_unicode(b, 0);
        }
        append_utf8(out, cp == 0 ? U'\uFFFD' : cp);
    }
    return out;
}

const std::string& lit(const char* utf8) {
    static std::unordered_map<const char*, std::string> cache;
    auto it = cache.find(utf8);
    if (it == cache.end()) it = cache.emplace(utf8, from_utf8(utf8)).first;
    return it->second;
}

}  // namespace veldor::sjis

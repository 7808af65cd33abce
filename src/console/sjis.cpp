#include "console/sjis.h"

#include <array>
#include <cstdint>
#include <unordered_map>

#include "console/cp932_tables.h"
#include "console/utf8.h"

namespace veldor::sjis {

int width(std::string_view s) {
    // Every character takes as many columns as it has bytes (a lead byte
    // alone at the end included).
    return static_cast<int>(s.size());
}

char32_t to_unicode(unsigned char lead, unsigned char trail) {
    if (!is_lead(lead)) return tables::kSingle[lead];
    if (trail < tables::kFirstTrail || trail >= tables::kFirstTrail + tables::kTrails) return 0;
    return tables::kDouble[tables::lead_row(lead)][trail - tables::kFirstTrail];
}

std::uint16_t from_unicode(char32_t cp) {
    if (cp == 0 || cp > 0xFFFF) return 0;
    const unsigned row = tables::kReverseRow[cp >> 8];
    return row == 0 ? 0 : tables::kReverse[row - 1][cp & 0xFF];
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    char b[4];
    std::size_t n;
    if (cp < 0x800) {
        b[0] = static_cast<char>(0xC0 | (cp >> 6));
        n = 1;
    } else if (cp < 0x10000) {
        b[0] = static_cast<char>(0xE0 | (cp >> 12));
        b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        n = 2;
    } else {
        b[0] = static_cast<char>(0xF0 | (cp >> 18));
        b[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        b[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        n = 3;
    }
    b[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    out.append(b, n);
}

std::string from_utf8(std::string_view utf8) {
    // Never longer than the UTF-8: a character of two or more UTF-8 bytes
    // has at most two bytes here. Written through a pointer into that room.
    std::string out(utf8.size(), '\0');
    char* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char first = in[i++];
        if (first < 0x80) {
            *o++ = static_cast<char>(first);
            continue;
        }
        const utf8::Decoded c = utf8::read(first, [&] { return i < n ? static_cast<int>(in[i++]) : -1; });
        if (c.stop >= 0) --i;  // the byte that cut the character short starts the next one
        if (!c.ok) continue;
        if (c.cp < 0x80) {  // an overlong form
            *o++ = static_cast<char>(c.cp);
            continue;
        }
        const std::uint16_t code = from_unicode(c.cp);
        if (code == 0) continue;
        if (code >= 0x100) *o++ = static_cast<char>(code >> 8);
        *o++ = static_cast<char>(code & 0xFF);
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::string to_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    append_as_utf8(out, s);
    return out;
}

void append_as_utf8(std::string& out, std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            // A run of ASCII goes across whole.
            std::size_t j = i + 1;
            while (j < s.size() && static_cast<unsigned char>(s[j]) < 0x80) ++j;
            out.append(s.data() + i, j - i);
            // Stops on the run's last byte, since the loop's own ++i steps past it.
            i = j - 1;
            continue;
        }
        // Stays 0 for a lead byte alone at the end, which then comes out as U+FFFD.
        char32_t cp = 0;
        if (char_size(s, i) == 2) {
            cp = to_unicode(b, static_cast<unsigned char>(s[i + 1]));
            ++i;
        } else if (!is_lead(b)) {
            cp = to_unicode(b, 0);
        }
        append_utf8(out, cp == 0 ? U'\uFFFD' : cp);
    }
}

// Keyed by address, not by content: the text behind a pointer must never change, or the old
// conversion is returned.
const std::string& lit(const char* utf8) {
    static std::unordered_map<const char*, std::string> cache;
    // A screen looks its literals up each time it draws them: a small table
    // of the last ones, by the literal's address, answers most lookups
    // without the map's hashing (its values never move).
    struct Recent {
        const char* literal = nullptr;
        const std::string* text = nullptr;
    };
    static std::array<Recent, 256> recent;
    const std::uint64_t address = reinterpret_cast<std::uintptr_t>(utf8);
    // The top 8 bits of the product give 0 to 255, matching the array's size; change both
    // together. Literals that share a slot just replace each other and are found again in the map.
    Recent& r = recent[static_cast<std::size_t>((address * 0x9E3779B97F4A7C15u) >> 56)];
    if (r.literal == utf8) return *r.text;
    auto it = cache.find(utf8);
    if (it == cache.end()) it = cache.emplace(utf8, from_utf8(utf8)).first;
    r = {utf8, &it->second};
    return it->second;
}

}  // namespace veldor::sjis

// One character through the C library's CP932 converter: the generator of
// the code tables and the test that checks them ask it the same way.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>

// The code point of the bytes in[0..len), 0 when they are not exactly one
// character of page 932.
inline char32_t cp932_by_converter(iconv_t cd, const char* in, std::size_t len) {
    char out[8];
    char* ip = const_cast<char*>(in);
    char* op = out;
    std::size_t il = len;
    std::size_t ol = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0 || ol != 4) return 0;
    const auto* u = reinterpret_cast<const unsigned char*>(out);
    return static_cast<char32_t>(static_cast<std::uint32_t>(u[0] | (u[1] << 8) | (u[2] << 16)) |
                                 (static_cast<std::uint32_t>(u[3]) << 24));
}

/*
 * Turns an error number into the Japanese text shown for it, by one switch over the constants of
 * err.
 */
#include "console/error.h"

namespace veldor {

// The views refer to string literals, so they stay valid for the whole run. The number in each
// text is written by hand and must match its constant: 11 gives "(ERR=11)", while 12 has no case
// and gets the general text without a number.
std::string_view error_message(int code) {
    switch (code) {
        case err::kBadArgument: return "引数が許される範囲ではありません(ERR=5)";
        case err::kOverflow: return "計算結果がオーバーフローしました(ERR=6)";
        case err::kDivisionByZero: return "0 で除算しました(ERR=11)";
        case err::kDeviceTimeout: return "デバイスから応答がありません(ERR=24)";
        case err::kDeviceFault: return "デバイスが異常です(ERR=25)";
        case err::kOutOfPaper: return "用紙がありません(ERR=27)";
        case err::kFileNotFound: return "ファイルが見つかりません(ERR=53)";
        case err::kIoError: return "I/O デバイス に異常があります(ERR=57)";
        case err::kBadFileName: return "ファイル名が不適切です(ERR=64)";
        case err::kTooManyFiles: return "ファイルが多すぎます(ERR=67)";
        case err::kDeviceUnavailable: return "デバイスが準備されていません(ERR=68)";
        case err::kPathAccess: return "パス名が不適切です(ERR=75)";
        default: return "エラーが発生しました";
    }
}

}  // namespace veldor

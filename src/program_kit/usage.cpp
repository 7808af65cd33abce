/*
 * Decides what a command line gets before the program proper starts: the help text, the version, a
 * complaint with the usage below it, or leave to go on. The caller picks the language first, from
 * the locale variables, and passes it in; answer_arguments then tries the fixed options, hands
 * everything else to the caller's reader, and translates a refusal by matching its English
 * wording. The help exists as two parallel texts, English and Japanese, each with parts that
 * depend on the program's name.
 */
#include "program_kit/usage.h"

#include <cstdlib>

#include "console/safe_text.h"

namespace veldor {

// The first variable that is set and not empty decides alone, even when it does not ask for
// Japanese: LC_ALL=C with LANG=ja_JP.UTF-8 gives English. An empty one is passed over as if unset.
Language message_language(const char* lc_all, const char* lc_messages, const char* lang) {
    for (const char* v : {lc_all, lc_messages, lang}) {
        if (v == nullptr || *v == '\0') continue;
        // Only the first two letters count, so "ja" and "ja_JP.UTF-8" both match. v is not empty
        // here, so v[1] is at worst the terminating null.
        return v[0] == 'j' && v[1] == 'a' ? Language::Japanese : Language::English;
    }
    return Language::English;
}

// The arguments go in order of precedence, the same order as in the loop above; swapping two would
// change which variable wins.
Language message_language_from_environment() {
    return message_language(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

namespace {

// ===== English =====

// VELDOR takes no arguments, MIRTAS the values of its input screen:
// everything else is the screen's own dialogue.
std::string english_usage(const std::string& prog) {
    // Any name but exactly "veldor" gets the other program's text. The first usage lines carry the
    // name as passed in, while the table line and the example spell out mirtas.
    const bool veldor = prog == "veldor";
    std::string u = "Usage: " + prog + " [--help | --version]\n";
    if (!veldor) u += "       " + prog + " [NAME=VALUE...]\n";
    u += veldor ? "       veldor calc NAME QTY=VALUE... [options]  (see veldor calc --help)\n"
                : "       mirtas table manning|kutter D=VALUE n=VALUE... [options]  (see mirtas table --help)\n";
    // Adjacent literals are joined before the conditional is evaluated, so each branch is one
    // whole string; a stray semicolon or plus between the lines would break that.
    u += veldor ? "A full-screen desk calculator for the hydraulics of water pipes: formula\n"
                  "calculators and equivalent-pipe conversions (text in Japanese).\n"
                : "Full-screen tables of pipe velocity and flow by the Manning and Kutter\n"
                  "formulas over a series of gradients (text in Japanese).\n"
                  "\n"
                  "Values for the input screen, read as its number prompt reads them:\n"
                  "  D=  the pipe's inner diameter (m)    I0=  the first gradient (h/L)\n"
                  "  k=  the number of gradients          p=   the pitch between gradients\n"
                  "  n=  the roughness coefficient\n"
                  "for example: mirtas D=0.2 n=0.013\n";
    // From here on the text is the same for both programs. It repeats facts that the code settles
    // elsewhere, such as the default printer file's name and the status 2 returned for wrong
    // arguments, so a change there has to be made here and in the Japanese text too.
    u += "\n"
         "Options:\n"
         "  -h, --help     this text\n"
         "  -V, --version  the program's name and version\n"
         "\n"
         "Keys:\n"
         "  F1-F10            the keys named on the label line; a click on a label too\n"
         "  Esc, then 1-9, 0  F1-F9, F10, when the digit follows within 1.5 s\n"
         "  Enter             ends a typed value; Backspace edits it\n"
         "  Ctrl-T            shows or hides the label line at a prompt\n"
         "  Ctrl-E            every digit of a screen's conditions and results, in each\n"
         "                    unit of its kind; any key goes back\n"
         "  Up, Down          at a condition's prompt: the values typed there before\n"
         "  Ctrl-L            draws the screen again\n"
         "  Ctrl-C, Ctrl-\\    end the program; Ctrl-Z suspends it\n"
         "\n"
         "Environment:\n"
         "  VELDOR_PRINTER           where printed output goes: a file, or |command\n"
         "                           (default: veldor-printer.txt in the working directory)\n"
         "  VELDOR_PRINTER_ENCODING  shift_jis for Shift-JIS printed output (else UTF-8)\n"
         "  VELDOR_PRINTER_FORMAT    pdf: each print job as PDF pages (as for a printer\n"
         "                           file named *.pdf); text: a text file whatever its name\n"
         "  NO_COLOR                 set and not empty: no colours (reverse video stays)\n"
         "  TERM                     the terminal's type\n"
         "  LC_ALL, LC_CTYPE, LANG   the terminal's set: UTF-8, Shift-JIS or EUC-JP\n"
         "  LC_ALL, LC_MESSAGES, LANG\n"
         "                           starting with ja: this text in Japanese\n"
         "  VELDOR_AMBIGUOUS_WIDTH   1 or 2: the columns of ambiguous-width characters\n"
         "                           (else the terminal is asked)\n"
         "  VELDOR_HISTORY           the file of the values typed at prompts; empty: none\n"
         "                           (default: $XDG_STATE_HOME/veldor/history, or\n"
         "                           ~/.local/state/veldor/history; headless: none)\n"
         "When standard input or output is not a terminal, keys are read from\n"
         "standard input and each screen is written to standard output as text.\n"
         "\n"
         "An error of a computation or of the printer shows its report and waits\n"
         "for a key; then the screen comes back with its values.\n"
         "\n"
         "Exit status: 0 at the end of the program, 1 when the input ends while an\n"
         "error report waits for its key (or after an error that ends the program),\n"
         "2 when the terminal cannot be used or the arguments are wrong,\n"
         "128 + N when ended by signal N.\n";
    return u;
}

// ===== Japanese =====
// The same text for a Japanese locale. Lines stay within 80 columns, a
// full-width character counted as two.

std::string japanese_usage(const std::string& prog) {
    // The same test as in the English text, so that both languages describe the same program for a
    // given name.
    const bool veldor = prog == "veldor";
    std::string u = "使い方: " + prog + " [--help | --version]\n";
    if (!veldor) u += "        " + prog + " [名前=値...]\n";
    u += veldor ? "        veldor calc 名前 量=値... [オプション]  (veldor calc --help を参照)\n"
                : "        mirtas table manning|kutter D=値 n=値... [オプション]\n"
                  "        (mirtas table --help を参照)\n";
    u += veldor ? "水道管の水理計算のための全画面の卓上計算機: 公式による計算と\n"
                  "等値管の換算 (画面は日本語)。\n"
                : "Manning 式と Kutter 式による管の流速と流量を、一連の勾配について表にする\n"
                  "全画面のプログラム (画面は日本語)。\n"
                  "\n"
                  "入力画面の値 (入力画面で数値を打つときと同じ読み方):\n"
                  "  D=  管内径 (m)        I0=  最初の勾配 (h/L)\n"
                  "  k=  勾配の個数        p=   勾配の間隔\n"
                  "  n=  粗度係数\n"
                  "例: mirtas D=0.2 n=0.013\n";
    // The shared part, in the same order as the English one, entry by entry. Descriptions are
    // lined up by screen columns, not by bytes or characters, so an edit has to count each
    // full-width character as two.
    u += "\n"
         "オプション:\n"
         "  -h, --help     この説明\n"
         "  -V, --version  プログラムの名前と版\n"
         "\n"
         "キー:\n"
         "  F1-F10            ラベル行に示したキー。ラベルをクリックしても同じ\n"
         "  Esc と 1-9, 0     F1-F9, F10 (数字を 1.5 秒以内に押したとき)\n"
         "  Enter             打った値を確定。Backspace で訂正\n"
         "  Ctrl-T            入力待ちで、ラベル行を表示または消去\n"
         "  Ctrl-E            画面の条件と結果の全桁を、その種類の各単位で表示。\n"
         "                    なにかキーを押すと戻る\n"
         "  Up, Down          条件の入力待ちで、そこで前に打った値を呼び出す\n"
         "  Ctrl-L            画面を描き直す\n"
         "  Ctrl-C, Ctrl-\\    プログラムを終了。Ctrl-Z で一時停止\n"
         "\n"
         "環境変数:\n"
         "  VELDOR_PRINTER           印刷の出力先: ファイル、または |コマンド\n"
         "                           (既定: 作業ディレクトリの veldor-printer.txt)\n"
         "  VELDOR_PRINTER_ENCODING  shift_jis で印刷を Shift-JIS に (既定は UTF-8)\n"
         "  VELDOR_PRINTER_FORMAT    pdf で印刷を PDF のページに (名前が *.pdf の\n"
         "                           印刷ファイルも同じ)。text で名前によらずテキスト\n"
         "  NO_COLOR                 空でない値で色なし (反転表示は残る)\n"
         "  TERM                     端末の種類\n"
         "  LC_ALL, LC_CTYPE, LANG   端末の文字コード: UTF-8, Shift-JIS, EUC-JP\n"
         "  LC_ALL, LC_MESSAGES, LANG\n"
         "                           ja で始まればこの説明を日本語で\n"
         "  VELDOR_AMBIGUOUS_WIDTH   1 または 2: 幅が曖昧な文字の桁数\n"
         "                           (指定がなければ端末に問い合わせる)\n"
         "  VELDOR_HISTORY           入力待ちで打った値を残すファイル。空なら残さない\n"
         "                           (既定: $XDG_STATE_HOME/veldor/history または\n"
         "                           ~/.local/state/veldor/history。ヘッドレスではなし)\n"
         "標準入力または標準出力が端末でないときは、キーを標準入力から読み、\n"
         "画面をそのつど標準出力にテキストで書き出す。\n"
         "\n"
         "計算や印刷のエラーはエラー報告を表示してキーを待ち、そのあと値を\n"
         "残したまま画面に戻る。\n"
         "\n"
         "終了ステータス: 0 プログラムの終了、1 エラー報告がキーを待つ間に入力が\n"
         "終わったとき (またはプログラムを終わらせるエラーのあと)、\n"
         "2 端末が使えないとき、または引数の誤り、\n"
         "128 + N シグナル N による終了。\n";
    return u;
}

}  // namespace

// An argument's fault as the readers word it, in Japanese.
static std::string japanese_fault(const std::string& why) {
    // These must match the English wording letter for letter, including the blanks at the inner
    // ends. The first is the start of the complaint built in answer_arguments; if that is reworded
    // alone, the Japanese message silently falls back to English.
    constexpr std::string_view kUnknown = "unknown argument ";
    constexpr std::string_view kTwice = " given twice";
    // The quoted argument is carried over as it stands: unknown argument "x" becomes the Japanese
    // phrase followed by "x", quotes included.
    if (why.starts_with(kUnknown)) return "使えない引数です: " + why.substr(kUnknown.size());
    // Here the name comes first, so the tail is cut off and replaced: "D given twice" keeps "D"
    // and gets the Japanese ending.
    if (why.ends_with(kTwice)) return why.substr(0, why.size() - kTwice.size()) + " が二度指定されています";
    // A fault with neither pattern is passed on in the words it came in, so the user still learns
    // the reason.
    return why;
}

// Every language other than Japanese gets the English text. The name is copied because the
// builders join it with + and take a std::string.
std::string usage_text(std::string_view prog_name, Language language) {
    const std::string prog(prog_name);
    return language == Language::Japanese ? japanese_usage(prog) : english_usage(prog);
}

// The first value of the answer is -1 when the program is to go on, otherwise the exit status: 0
// with the requested text in second place, 2 with the complaint in third.
ArgumentAnswer answer_arguments(std::string_view prog, std::span<const std::string> args, const ArgumentReader& read,
                                std::string_view version, Language language) {
    if (args.empty()) return {-1, {}, {}};
    const std::string& arg = args.front();
    // Help and version count only as the sole argument. In "--help D=0.2" both words go on to the
    // reader, which may refuse them.
    if (args.size() == 1 && (arg == "--help" || arg == "-h")) return {0, usage_text(prog, language), {}};
    if (args.size() == 1 && (arg == "--version" || arg == "-V"))
        return {0, std::string(prog) + " " + std::string(version) + "\n", {}};
    // Filled in before the reader runs, so there is a complaint even when no reader was given. It
    // names the first argument only.
    std::string why = "unknown argument \"" + shown_safely(arg, 200) + "\"";
    // The reader is tested before it is called; without one, whatever gets this far is refused.
    if (read && read(args, why)) return {-1, {}, {}};
    // Has to come before the program's name is put in front, since the match looks for "unknown
    // argument " at the very start of the string.
    if (language == Language::Japanese) why = japanese_fault(why);
    // The complaint comes first, on a line of its own after "mirtas: " for example, and the full
    // usage follows in the same language.
    return {2, {}, std::string(prog) + ": " + why + "\n" + usage_text(prog, language)};
}

}  // namespace veldor

// Exact binary32 results of every formula screen, every conversion and
// both methods of the gradient table, compared bit for bit twice: from the
// screen's own compute, given the quantities its condition keys fill, and
// from the command line's full digits (`veldor calc`, `mirtas table`, CSV),
// which name each binary32 value exactly.
//
// The cases were found by tools/exact_search (see the README), with inputs
// of its own given by --with (hw-flow: D = 2, I = 0.005, C = 120; manning
// and kutter: their worked example D = 0.2, I = 0.001, n = 0.013): each tells
// today's order of steps from its near misses (a constant's last digit one
// up or down, two steps swapped, the steps done in double and rounded
// once). The comment under a row names what it tells apart: "shown" in the
// digits of the screen's result field, "bits" in the last bits only. When a
// formula's code changes on purpose, run the tool again and take its rows.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "exact_screens.h"

namespace exact = veldor::exact;

namespace {

struct Case {
    const char* screen;
    std::vector<std::pair<const char*, const char*>> typed;  // condition, the text typed
    std::vector<std::pair<const char*, float>> results;      // symbol, exact value
};

std::string bits(float v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a (0x%08x)", static_cast<double>(v), std::bit_cast<std::uint32_t>(v));
    return buf;
}

const Case kCases[] = {
    {"hw-flow", {{"D", "2"}, {"I", "0.005"}, {"C", "120"}}, {{"Q", 0x1.7ac0bap+3f}}},
    // shown: 2.63 -> 2.64; 2.63 -> 2.62; 0.54 -> 0.55; 0.54 -> 0.53; 0.27853 -> 0.27854; 0.27853 -> 0.27852
    // bits: C x 0.27853 first; left to right; the products in double
    {"hw-flow", {{"D", "5.5367"}, {"I", "0.0038"}, {"C", "67"}}, {{"Q", 0x1.4bc5bp+6f}}},
    // shown: 2.63 -> 2.64; 2.63 -> 2.62; 0.54 -> 0.55; 0.54 -> 0.53; 0.27853 -> 0.27854; 0.27853 -> 0.27852; in double
    // bits: C x 0.27853 first; the products in double
    {"hw-flow", {{"D", "6.9548"}, {"I", "0.0004"}, {"C", "84"}}, {{"Q", 0x1.c153a8p+5f}}},
    // shown: 2.63 -> 2.64; 2.63 -> 2.62; 0.54 -> 0.55; 0.54 -> 0.53; 0.27853 -> 0.27854; 0.27853 -> 0.27852; left to
    // right bits: in double
    {"hw-diameter", {{"Q", "33.9828"}, {"I", "0.0004"}, {"C", "120"}}, {{"D", 0x1.4057a6p+2f}}},
    // shown: -0.38 -> -0.39; -0.38 -> -0.37; 0.38 -> 0.39; 0.38 -> 0.37; -0.205 -> -0.206; -0.205 -> -0.204; 1.6258
    // -> 1.6259; 1.6258 -> 1.6257; the products in double
    {"hw-diameter", {{"Q", "0.0109"}, {"I", "0.6881"}, {"C", "90"}}, {{"D", 0x1.d308acp-5f}}},
    // shown: -0.38 -> -0.39; -0.38 -> -0.37; 0.38 -> 0.39; 0.38 -> 0.37
    // bits: -0.205 -> -0.206; -0.205 -> -0.204; 1.6258 -> 1.6259; 1.6258 -> 1.6257; C^-0.38 x (Q^0.38 x I^-0.205);
    // (Q/C)^0.38; in double; the products in double
    {"hw-gradient",
     {{"D", "0.0514"}, {"Q", "0.6707"}, {"C", "74"}, {"L", "0.617"}},
     {{"I", 0x1.a442fcp+11f}, {"h", 0x1.034d2ap+11f}}},
    // shown: -1.85 -> -1.86; -1.85 -> -1.84; -4.87 -> -4.88; -4.87 -> -4.86; 1.85 -> 1.86; 1.85 -> 1.84; 10.666
    // -> 10.667; 10.666 -> 10.665; (Q/C)^1.85; h from the unrounded product; in double; the products in double
    {"hw-coefficient", {{"D", "0.6443"}, {"Q", "8.5926"}, {"I", "0.0006"}}, {{"C", 0x1.508952p+12f}}},
    // shown: -2.63 -> -2.64; -2.63 -> -2.62; -0.54 -> -0.55; -0.54 -> -0.53; 3.5903 -> 3.5902
    // bits: 3.5903 -> 3.5904; Q x 3.5903 first; in double; the products in double
    {"hw-coefficient", {{"D", "0.2622"}, {"Q", "0.6947"}, {"I", "0.0002"}}, {{"C", 0x1.05f324p+13f}}},
    // shown: -2.63 -> -2.64; -2.63 -> -2.62; -0.54 -> -0.55; -0.54 -> -0.53; 3.5903 -> 3.5904
    // bits: 3.5903 -> 3.5902; in double; the products in double
    {"hw-velocity", {{"D", "55.8528"}, {"I", "0.0129"}, {"C", "70"}}, {{"V", 0x1.dded92p+4f}}},
    // shown: 0.63 -> 0.64; 0.63 -> 0.62; 0.54 -> 0.55; 0.54 -> 0.53; 0.35464 -> 0.35463; C x 0.35464 first; the
    // products in double bits: 0.35464 -> 0.35465; in double
    {"hw-velocity", {{"D", "31.7096"}, {"I", "0.1473"}, {"C", "84"}}, {{"V", 0x1.75dba4p+6f}}},
    // shown: 0.63 -> 0.64; 0.63 -> 0.62; 0.54 -> 0.55; 0.54 -> 0.53; 0.35464 -> 0.35465; 0.35464 -> 0.35463; in double
    {"weston", {{"D", "0.0119"}, {"Q", "0.1961"}, {"L", "0.022"}}, {{"V", 0x1.b8ca84p+10f}, {"h", 0x1.dbe276p+11f}}},
    // shown: 0.7854 -> 0.7855; 0.7854 -> 0.7853; 0.0126 -> 0.0127; 0.0126 -> 0.0125; 0.01739 -> 0.01738; 0.1087 ->
    // 0.1088; 0.1087 -> 0.1086; 19.6 -> 19.7; 19.6 -> 19.5; A = (D x D) x 0.7854; h = friction x (L / D) x V^2 / 19.6;
    // in double
    {"tokyo", {{"D", "2.94"}, {"Q", "83366.66"}, {"L", "0.527"}}, {{"h", 0x1.14bc2ap+7f}}},
    // shown: 1.786 -> 1.787; 1.786 -> 1.785; -4.857 -> -4.858; -4.857 -> -4.856; 0.8037 -> 0.8038; 0.8037 -> 0.8036;
    // 0.8037 x 10^-4 first; L last; in double; the products in double
    {"manning", {{"D", "0.2"}, {"I", "0.001"}, {"n", "0.013"}}, {{"V", 0x1.52114p-2f}, {"Q", 0x1.53dcfcp-7f}}},
    // bits: 0.6666667 -> 0.6666668; 0.6666667 -> 0.6666666; 0.7854 -> 0.7855; 0.7854 -> 0.7853; Q = D x (D x 0.7854) x
    // V
    {"manning", {{"D", "5.7251"}, {"I", "0.0012"}, {"n", "0.0123"}}, {{"V", 0x1.c9d648p+1f}, {"Q", 0x1.705056p+6f}}},
    // shown: 0.6666667 -> 0.6666666; 0.7854 -> 0.7855; 0.7854 -> 0.7853; V = R^(2/3) x (I^0.5 / n); V = (R^(2/3) / n) x
    // I^0.5; Q = D x (D x 0.7854) x V; V in double
    {"manning", {{"D", "1.5749"}, {"I", "0.3409"}, {"n", "0.0089"}}, {{"V", 0x1.19ee3ap+5f}, {"Q", 0x1.129afcp+6f}}},
    // shown: 0.6666667 -> 0.6666668; 0.7854 -> 0.7855; 0.7854 -> 0.7853; V = R^(2/3) x (I^0.5 / n); Q = D x (D x
    // 0.7854) x V; Q in double bits: 0.6666667 -> 0.6666666
    {"kutter",
     {{"D", "0.2"}, {"I", "0.001"}, {"n", "0.013"}},
     {{"Num", 0x1.95e46ep+6f},
      {"Root", 0x1.cf68d6p-8f},
      {"Den", 0x1.36b13p+1f},
      {"V", 0x1.2eb3cp-2f},
      {"Q", 0x1.304f64p-7f}}},
    // shown: 23 (1) -> 24; 23 (1) -> 22; 0.00155 (1) -> 0.00156; 0.00155 (1) -> 0.00154; 23 (2) -> 24; 23 (2) -> 22;
    // 0.00155 (2) -> 0.00156; 0.00155 (2) -> 0.00154 bits: 0.7854 -> 0.7855; 0.7854 -> 0.7853
    {"kutter",
     {{"D", "23.4033"}, {"I", "0.0062"}, {"n", "0.013"}},
     {{"Num", 0x1.90b13ap+6f},
      {"Root", 0x1.861008p-3f},
      {"Den", 0x1.1ffd22p+0f},
      {"V", 0x1.0f5b2ep+4f},
      {"Q", 0x1.c7fa9cp+12f}}},
    // shown: 23 (1) -> 24; 23 (1) -> 22; 0.00155 (1) -> 0.00156; 0.00155 (1) -> 0.00154; 23 (2) -> 24; 23 (2) -> 22;
    // 0.00155 (2) -> 0.00156; 0.00155 (2) -> 0.00154; 0.7854 -> 0.7855; 0.7854 -> 0.7853; root = R^0.5 x I^0.5; den = 1
    // + (n x (23 + 0.00155/I)) / R^0.5; V = root x (num / den); Q in double
    {"kutter",
     {{"D", "0.1275"}, {"I", "0.9564"}, {"n", "0.0171"}},
     {{"Num", 0x1.45ecb2p+6f},
      {"Root", 0x1.6594d2p-3f},
      {"Den", 0x1.99fe64p+1f},
      {"V", 0x1.1c4264p+2f},
      {"Q", 0x1.d08dcp-5f}}},
    // shown: 23 (1) -> 24; 23 (1) -> 22; 0.00155 (1) -> 0.00156; 23 (2) -> 24; 23 (2) -> 22; num = 23 + (1/n +
    // 0.00155/I) bits: 0.00155 (1) -> 0.00154; 0.00155 (2) -> 0.00156; 0.00155 (2) -> 0.00154; 0.7854 -> 0.7855; 0.7854
    // -> 0.7853; Q in double
    {"table-manning",
     {{"D", "2.8723"}, {"I0", "0.0039"}, {"k", "19"}, {"p", "0.0028"}, {"n", "0.0177"}},
     {{"I", 0x1.d3c36p-5f}, {"V", 0x1.5a6c8cp+3f}, {"Q", 0x1.18966cp+6f}}},
    // shown: 0.6666667 -> 0.6666668; 0.7854 -> 0.7855; 0.7854 -> 0.7853; V = R^(2/3) x (I^0.5 / n); V = (R^(2/3) / n) x
    // I^0.5; V in double; I accumulated row by row
    {"table-manning",
     {{"D", "49.4101"}, {"I0", "0.0001"}, {"k", "48"}, {"p", "0.0046"}, {"n", "0.0395"}},
     {{"I", 0x1.c4673ap-3f}, {"V", 0x1.fca91p+5f}, {"Q", 0x1.dc3bep+16f}}},
    // shown: 0.6666667 -> 0.6666666; V in double; I in double
    // bits: 0.6666667 -> 0.6666668; 0.7854 -> 0.7855; 0.7854 -> 0.7853; Q in double; I accumulated row by row
    {"table-manning",
     {{"D", "3.419"}, {"I0", "0.0014"}, {"k", "2"}, {"p", "0.0006"}, {"n", "0.0091"}},
     {{"I", 0x1.54c986p-9f}, {"V", 0x1.42fc98p+2f}, {"Q", 0x1.72aab2p+5f}}},
    // shown: 0.7854 -> 0.7855; 0.7854 -> 0.7853; Q = D x (D x 0.7854) x V; Q in double
    // bits: I accumulated row by row
    {"table-kutter",
     {{"D", "5.0011"}, {"I0", "0.0004"}, {"k", "2"}, {"p", "0.0081"}, {"n", "0.0306"}},
     {{"I", 0x1.0ff972p-6f}, {"V", 0x1.3b191cp+2f}, {"Q", 0x1.82dac6p+6f}}},
    // shown: 23 (1) -> 24; 23 (1) -> 22; 0.00155 (1) -> 0.00156; 0.00155 (1) -> 0.00154; 23 (2) -> 24; 23 (2) -> 22;
    // 0.00155 (2) -> 0.00156; 0.00155 (2) -> 0.00154; 0.7854 -> 0.7855; 0.7854 -> 0.7853; root = R^0.5 x I^0.5; Q in
    // double; I accumulated row by row
    {"table-kutter",
     {{"D", "38.6719"}, {"I0", "0.0014"}, {"k", "26"}, {"p", "0.0069"}, {"n", "0.0171"}},
     {{"I", 0x1.724744p-3f}, {"V", 0x1.7e89fap+6f}, {"Q", 0x1.b6ca7ep+16f}}},
    // shown: 23 (1) -> 24; 23 (1) -> 22; 0.00155 (1) -> 0.00156; 23 (2) -> 24; 23 (2) -> 22; 0.00155 (2) -> 0.00154;
    // den = 1 + (n x (23 + 0.00155/I)) / R^0.5 bits: 0.00155 (1) -> 0.00154; 0.00155 (2) -> 0.00156; 0.7854 -> 0.7855;
    // 0.7854 -> 0.7853; num = 23 + (1/n + 0.00155/I); V = root x (num / den); I accumulated row by row
    {"table-kutter",
     {{"D", "1.8338"}, {"I0", "0.0001"}, {"k", "6"}, {"p", "0.0055"}, {"n", "0.0199"}},
     {{"I", 0x1.0f27bcp-5f}, {"V", 0x1.588396p+2f}, {"Q", 0x1.c6f55ap+3f}}},
    // shown: 23 (1) -> 24; 23 (1) -> 22; 0.00155 (1) -> 0.00156; 0.00155 (1) -> 0.00154; 23 (2) -> 24; 23 (2) -> 22;
    // 0.00155 (2) -> 0.00156; 0.00155 (2) -> 0.00154; 0.7854 -> 0.7855; 0.7854 -> 0.7853; V = root x (num / den)
    {"table-kutter",
     {{"D", "6.3574"}, {"I0", "0.0261"}, {"k", "5"}, {"p", "0.009"}, {"n", "0.0192"}},
     {{"I", 0x1.2339cp-4f}, {"V", 0x1.2b1724p+4f}, {"Q", 0x1.28b08ep+9f}}},
    // shown: 23 (1) -> 24; 23 (1) -> 22; 0.00155 (1) -> 0.00156; 23 (2) -> 24; 23 (2) -> 22; 0.00155 (2) -> 0.00154;
    // num = 23 + (1/n + 0.00155/I) bits: 0.00155 (1) -> 0.00154; 0.00155 (2) -> 0.00156; 0.7854 -> 0.7855; 0.7854 ->
    // 0.7853; root = R^0.5 x I^0.5; Q in double
    {"parallel-merge", {{"d1", "1.3998"}, {"n", "7145.11"}}, {{"d2", 0x1.4658c6p+5f}}},
    // shown: 0.38 -> 0.39; 0.38 -> 0.37; in double
    {"parallel-split", {{"d1", "0.1264"}, {"n", "76.78"}}, {{"d2", 0x1.8de61ep-6f}}},
    // shown: 0.38 -> 0.39; 0.38 -> 0.37
    // bits: d1 x n^-0.38; in double
    {"parallel-count", {{"d1", "54.6413"}, {"d2", "2.1733"}}, {{"n", 0x1.2d418ap+12f}}},
    // shown: 2.63 -> 2.64; 2.63 -> 2.62; in double
    // bits: d1^2.63 / d2^2.63
    {"parallel-count", {{"d1", "3.2647"}, {"d2", "0.2526"}}, {{"n", 0x1.a2c5c2p+9f}}},
    // shown: 2.63 -> 2.64; 2.63 -> 2.62; d1^2.63 / d2^2.63
    // bits: in double
    {"two-pipes", {{"d1", "23.679"}, {"d2", "48.0211"}}, {{"D", 0x1.94f302p+5f}}},
    // shown: 2.63 (1) -> 2.64; 2.63 (1) -> 2.62; 2.63 (2) -> 2.64; 2.63 (2) -> 2.62; 0.38 -> 0.39; 0.38 -> 0.37; in
    // double bits: the sum in double
    {"two-pipes", {{"d1", "0.0536"}, {"d2", "95.3754"}}, {{"D", 0x1.7c75b4p+6f}}},
    // shown: 2.63 (2) -> 2.64; 2.63 (2) -> 2.62; 0.38 -> 0.37; the sum in double
    // bits: 0.38 -> 0.39; in double
    {"length-equivalent", {{"L1", "55971.273"}, {"d1", "0.3483"}, {"d2", "0.215"}}, {{"L2", 0x1.4dd0e4p+12f}}},
    // shown: -4.87 -> -4.88; -4.87 -> -4.86; (b / a)^-e; in double
    {"length-diameter", {{"d1", "4.5507"}, {"L1", "0.019"}, {"L2", "1922.561"}}, {{"d2", 0x1.828fep+5f}}},
    // shown: -0.205 -> -0.206; -0.205 -> -0.204; in double
    {"length-diameter", {{"d1", "0.1383"}, {"L1", "0.008"}, {"L2", "3.389"}}, {{"d2", 0x1.e96358p-2f}}},
    // shown: -0.205 -> -0.206; -0.205 -> -0.204
    // bits: (b / a)^-e; in double
    {"head-loss-equivalent", {{"h1", "653.995"}, {"d1", "0.4154"}, {"d2", "0.2791"}}, {{"h2", 0x1.1b7d1cp+12f}}},
    // shown: 4.87 -> 4.88; 4.87 -> 4.86; (b / a)^-e; in double
    {"head-loss-diameter", {{"d1", "95.5058"}, {"h1", "0.05"}, {"h2", "1.466"}}, {{"d2", 0x1.7e40dp+5f}}},
    // shown: 0.205 -> 0.206; 0.205 -> 0.204; in double
    {"head-loss-diameter", {{"d1", "2.6061"}, {"h1", "0.003"}, {"h2", "0.78"}}, {{"d2", 0x1.aac488p-1f}}},
    // shown: 0.205 -> 0.206; 0.205 -> 0.204
    // bits: (b / a)^-e; in double
    {"flow-equivalent", {{"Q1", "0.0002"}, {"d1", "0.7813"}, {"d2", "86.9342"}}, {{"Q2", 0x1.818cdp+5f}}},
    // shown: -2.63 -> -2.64; -2.63 -> -2.62; (b / a)^-e; in double
    {"flow-diameter", {{"d1", "7.0657"}, {"Q1", "0.2279"}, {"Q2", "3.8226"}}, {{"d2", 0x1.4a1652p+4f}}},
    // shown: -0.38 -> -0.39; -0.38 -> -0.37; in double
    {"flow-diameter", {{"d1", "13.0351"}, {"Q1", "0.0005"}, {"Q2", "0.041"}}, {{"d2", 0x1.163e1ap+6f}}},
    // shown: -0.38 -> -0.39; -0.38 -> -0.37; (b / a)^-e
};

TEST(ExactNumbers, EveryResultBitForBit) {
    for (const Case& c : kCases) {
        exact::Typed typed;
        std::string what = c.screen;
        for (const auto& [symbol, text] : c.typed) {
            typed.emplace_back(symbol, exact::typed_value(text));
            what.append(" ").append(symbol).append("=").append(text);
        }
        SCOPED_TRACE(what);
        const auto got = exact::compute(c.screen, typed);
        for (const auto& [symbol, want] : c.results) {
            const auto r = got.find(symbol);
            ASSERT_NE(r, got.end()) << symbol;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(r->second), std::bit_cast<std::uint32_t>(want))
                << symbol << " = " << bits(r->second) << ", expected " << bits(want);
        }
    }
}

// ===== Through the command line =====

// A CSV line split at its commas (the numbers and symbols here hold none).
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    return out;
}

// The last record of the command's CSV, by column; the columns named as in
// the header without their units ("V [m/s]" is V).
std::map<std::string, std::string> last_record(const std::string& command, int& status) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return {};
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    status = ::pclose(p);
    std::vector<std::string> lines;
    std::stringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (lines.size() < 2) return {};
    const std::vector<std::string> names = fields(lines.front());
    const std::vector<std::string> values = fields(lines.back());
    std::map<std::string, std::string> record;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        record[names[i].substr(0, names[i].find(' '))] = values[i];
    return record;
}

std::string command_of(const Case& c) {
    const std::string screen = c.screen;
    const std::string bin = veldor::e2e::default_bin_dir();
    std::string command = screen.rfind("table-", 0) == 0 ? "'" + bin + "/mirtas' table " + screen.substr(6)
                                                         : "'" + bin + "/veldor' calc " + screen;
    for (const auto& [symbol, text] : c.typed) command += std::string(" ") + symbol + "=" + text;
    return command + " --digits full --format csv";
}

// Kutter's three terms are the screen's own working values: the command
// line writes V and Q only.
bool term_of_the_screen(const std::string& symbol) { return symbol == "Num" || symbol == "Root" || symbol == "Den"; }

TEST(ExactNumbers, TheCommandLineGivesTheSameBits) {
    for (const Case& c : kCases) {
        const std::string command = command_of(c);
        SCOPED_TRACE(command);
        int status = -1;
        const auto record = last_record(command, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(record.count("status"), 1u);
        EXPECT_EQ(record.at("status"), "ok");
        for (const auto& [symbol, want] : c.results) {
            const auto r = record.find(symbol);
            if (r == record.end() && term_of_the_screen(symbol)) continue;
            ASSERT_NE(r, record.end()) << symbol;
            char* end = nullptr;
            const float got = std::strtof(r->second.c_str(), &end);
            ASSERT_TRUE(!r->second.empty() && *end == '\0') << symbol << " = \"" << r->second << "\"";
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
                << symbol << " = " << r->second << " = " << bits(got) << ", expected " << bits(want);
        }
    }
}

// Every screen with a formula has rows of its own in the table.
TEST(ExactNumbers, EveryScreenHasCases) {
    std::set<std::string> covered;
    for (const Case& c : kCases) covered.insert(c.screen);
    for (const std::string& name : exact::screen_names()) EXPECT_EQ(covered.count(name), 1u) << name;
}

}  // namespace

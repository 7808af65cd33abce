// The Hazen-Williams flow screen, in this process on the scripted backend.
#include <gtest/gtest.h>

#include "e2e_support.h"

using veldor::e2e::fkey;
using veldor::e2e::run_here;

namespace {

// The worked example: C = 120, D = 0.3, I = 0.005 gives Q of about 0.0806.
const std::string kExample = fkey(1) + fkey(1) + "0.3\n" + fkey(3) + "0.005\n" + fkey(4) + "120\n" + fkey(7);

TEST(HwFlow, WorkedExampleOnScreenAndOnPaper) {
    const auto r = run_here("veldor", kExample + fkey(9) + fkey(10) + fkey(10));
    ASSERT_EQ(r.status, 0);
    // The dump taken at the prompt after compute.
    bool seen = false;
    for (const auto& d : r.dumps) {
        if (d.find("           ＝  0.0806（ｍ3／sec）") != std::string::npos) {
            EXPECT_NE(d.find("        Ｑ ＝ 0.27853 ×  120 ×  0.300    ×  0.0050"), std::string::npos);
            EXPECT_NE(d.find("        [Ｆ・１]  Ｄ：管内径（ｍ）          0.3000"), std::string::npos);
            seen = true;
        }
    }
    EXPECT_TRUE(seen);
    // On paper: D with four decimals on the formula line, no blank after ＝.
    EXPECT_NE(r.printed.find("        Ｑ ＝ 0.27853 ×  120 ×  0.3000    ×  0.0050\r\n"), std::string::npos);
    EXPECT_NE(r.printed.find("\r\n           ＝ 0.0806（ｍ3／sec）\r\n"), std::string::npos);
    EXPECT_EQ(r.printed.rfind("\r\n        Ｈazen－Ｗilliams  式より流量Ｑ（ｍ3／sec）を求める。 \r\n", 0), 0u);
}
}  // namespace

// The yardstick of the printed-table benchmark: a plain C loop that works
// out the same Manning rows in single precision, formats each with snprintf
// and writes it through a buffered stdio stream, CR LF at each line end.
//
//   veldor_plain_table ROWS FILE
#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const long rows = std::strtol(argv[1], nullptr, 10);
    std::FILE* f = std::fopen(argv[2], "ab");
    if (f == nullptr) return 1;
    const float D = 0.3f;
    const float n = 0.013f;
    const float I0 = 0.001f;
    const float p = 0.000001f;
    char line[128];
    for (float j = 1.0f; j <= static_cast<float>(rows); j = j + 1.0f) {
        const float I = I0 + (j * p);
        const float R = D / 4.0f;
        const float V = (std::pow(R, 0.6666667f) * std::pow(I, 0.5f)) / n;
        const float Q = ((D * D) * 0.7854f) * V;
        const int len = std::snprintf(line, sizeof line, "       %7.4f   %7.4f    %7.4f       %7.4f       %7.4f\r\n",
                                      static_cast<double>(D), static_cast<double>(n), static_cast<double>(I),
                                      static_cast<double>(V), static_cast<double>(Q));
        std::fwrite(line, 1, static_cast<std::size_t>(len), f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

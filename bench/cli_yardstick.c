/* The yardstick of the command line's speed: a bare C program that works
 * out the same rows as
 *   veldor calc hw-flow D=0.000001:1:0.000001 I=0.005 C=130 --format csv
 *   mirtas table manning D=0.3 n=0.013 k=1000000 --format csv
 * in single precision, each power rounded once from double as the programs
 * do, and writes them with printf("%.9g,...") into buffered standard
 * output.
 *
 *   cli_yardstick hw-flow | table
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

static float power(float x, float y) { return (float)pow((double)x, (double)y); }

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (strcmp(argv[1], "hw-flow") == 0) {
        const float I = 0.005f, C = 130.0f;
        printf("D [m],I,C,Q [m3/s],status,message\r\n");
        for (long i = 0; i < 1000000; ++i) {
            const float D = (float)(0.000001 + (double)i * 0.000001);
            float t = power(D, 2.63f) * power(I, 0.54f);
            t = 0.27853f * t;
            const float Q = C * t;
            printf("%.9g,%.9g,%.9g,%.9g,ok,\r\n", (double)D, (double)I, (double)C, (double)Q);
        }
        return fflush(stdout) == 0 ? 0 : 1;
    }
    if (strcmp(argv[1], "table") == 0) {
        const float D = 0.3f, n = 0.013f, I0 = 0.0f, p = 0.0005f, k = 1000000.0f;
        printf("j,D [m],n,I,V [m/s],Q [m3/s],status,message\r\n");
        for (float j = 1.0f; j <= k; j = j + 1.0f) {
            const float I = I0 + j * p;
            const float V = (power(D / 4.0f, 0.6666667f) * power(I, 0.5f)) / n;
            const float Q = ((D * D) * 0.7854f) * V;
            printf("%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,ok,\r\n", (double)j, (double)D, (double)n, (double)I, (double)V,
                   (double)Q);
        }
        return fflush(stdout) == 0 ? 0 : 1;
    }
    return 2;
}

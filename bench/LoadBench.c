/* LoadLibrary("Movie.dll") against a minimal DLL, for the binaries as built
 * (with their debug information) and as the package ships them (stripped):
 *
 *   LoadBench MINIMAL.dll BUILT_DIR PACKAGE_DIR [REPS]
 *
 * Each repetition loads and frees the three in turn, the order rotating, and
 * times LoadLibraryEx alone; Movie.dll is loaded by full path with the
 * altered search path, so that it and the DLLs it imports come from its own
 * folder. The figures are medians over the repetitions of each time and of
 * the per-repetition ratios. Written in C, so that this program itself loads
 * none of the C++ runtime that Movie.dll brings.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int CompareDoubles(const void* a, const void* b)
{
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double Median(double* values, int n)
{
    qsort(values, (size_t)n, sizeof *values, CompareDoubles);
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/* Milliseconds to load `path`; negative when it did not load, or when freeing
 * it left the C++ runtime loaded (the next load would then not be a full one). */
static double TimeLoad(const char* path)
{
    LARGE_INTEGER frequency, start, end;
    HMODULE module;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    module = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    QueryPerformanceCounter(&end);
    if (!module) return -1;
    FreeLibrary(module);
    if (GetModuleHandleA("libstdc++-6.dll")) return -2;
    return (double)(end.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
}

int main(int argc, char** argv)
{
    char built[MAX_PATH], shipped[MAX_PATH];
    const char* paths[3];
    const char* names[3] = {"minimal DLL", "Movie.dll as built", "Movie.dll stripped"};
    double* times[3];
    double* ratios[3];
    int reps, rep, i;
    if (argc < 4) {
        fprintf(stderr, "usage: LoadBench MINIMAL.dll BUILT_DIR PACKAGE_DIR [REPS]\n");
        return 2;
    }
    reps = argc > 4 ? atoi(argv[4]) : 51;
    snprintf(built, sizeof built, "%s\\Movie.dll", argv[2]);
    snprintf(shipped, sizeof shipped, "%s\\Movie.dll", argv[3]);
    paths[0] = argv[1];
    paths[1] = built;
    paths[2] = shipped;
    for (i = 0; i < 3; ++i) {
        times[i] = calloc((size_t)reps, sizeof(double));
        ratios[i] = calloc((size_t)reps, sizeof(double));
    }

    for (rep = 0; rep < reps; ++rep) {
        double t[3];
        for (i = 0; i < 3; ++i) {
            const int which = (rep + i) % 3;
            t[which] = TimeLoad(paths[which]);
            if (t[which] < 0) {
                fprintf(stderr, "LoadBench: %s %s\n", paths[which],
                        t[which] == -1 ? "did not load" : "left libstdc++-6.dll loaded");
                return 1;
            }
        }
        for (i = 0; i < 3; ++i) {
            times[i][rep] = t[i];
            ratios[i][rep] = t[i] / t[0];
        }
        ratios[0][rep] = t[2] / t[1]; /* stripped against as built */
    }

    printf("\n### LoadLibrary(\"Movie.dll\") under Wine, %d repetitions side by side\n\n", reps);
    printf("| what | ms (median) | against the minimal DLL (median ratio) |\n|---|---:|---:|\n");
    for (i = 0; i < 3; ++i)
        printf("| %s | %.2f | %.2f |\n", names[i], Median(times[i], reps), i ? Median(ratios[i], reps) : 1.0);
    printf("\nStripped against as built, per repetition: median ratio %.2f\n", Median(ratios[0], reps));
    return 0;
}

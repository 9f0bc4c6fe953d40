// SPDX-License-Identifier: GPL-3.0-or-later
// bench_launch_clock FILE PROGRAM [ARGS]: writes the monotonic clock's nanoseconds to FILE,
// then becomes PROGRAM. The start-up benchmark takes that as the launch time, on the clock
// both programs log their first painted picture by.
#include <cstdio>
#include <ctime>
#include <unistd.h>

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::fputs("usage: bench_launch_clock FILE PROGRAM [ARGS]\n", stderr);
        return 2;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::FILE *out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fclose(out);
    execv(argv[2], argv + 2);
    std::perror(argv[2]);
    return 127;
}

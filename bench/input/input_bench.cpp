// The input benchmark (not a test):
//   input_bench.exe throughput [SECONDS]   touch events per second in this process (default 2 s)
//   input_bench.exe latency [ROUNDS]       click on the running program's video to the phone's
//                                          receipt of the press (default 50 rounds)
// Each prints one line of JSON. The latency run needs vidlomo.exe and the stand-ins beside this
// program and a display (the test bed).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input_bench.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "throughput") == 0) {
        return RunTouchThroughput(argc >= 3 ? std::atof(argv[2]) : 2.0);
    }
    if (argc >= 2 && std::strcmp(argv[1], "latency") == 0) {
        return RunClickLatency(argc >= 3 ? std::atoi(argv[2]) : 50);
    }
    std::fprintf(stderr, "usage: input_bench.exe throughput [SECONDS] | latency [ROUNDS]\n");
    return 2;
}

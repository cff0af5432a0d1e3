// A library with a name of its own that the process tests' child loads, so that the tests can
// find that child by the modules it loaded.
#include <windows.h>

extern "C" __declspec(dllexport) int SysinfoProbeValue() {
    return 42;
}

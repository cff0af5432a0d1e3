// GetProcAddress with the function's real type (through void*, which every Windows compiler
// accepts for function pointers, instead of a direct cast between function types).
#pragma once

#include <windows.h>

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

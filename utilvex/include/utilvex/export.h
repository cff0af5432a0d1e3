// Export macro of utilvex.dll: exports while the library itself is built, imports for callers.
#pragma once

#if defined(UTILVEX_BUILDING)
#define UTILVEX_API __declspec(dllexport)
#else
#define UTILVEX_API __declspec(dllimport)
#endif

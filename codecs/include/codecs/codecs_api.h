// Export macro of the codec classes and functions.
//
// The same sources are compiled twice: into the static library `codecs` (linked by vidlomo and
// the tests, which define CODECS_STATIC) and into utilvex.dll (which defines UTILVEX_BUILDING and
// exports them). Everybody else calls them through utilvex.dll.
#pragma once

#if defined(UTILVEX_BUILDING)
#define CODECS_API __declspec(dllexport)
#elif defined(CODECS_STATIC)
#define CODECS_API
#else
#define CODECS_API __declspec(dllimport)
#endif

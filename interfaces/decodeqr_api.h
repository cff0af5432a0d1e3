/*
 * QR decoder library decodeqr.dll: reads the QR code in a picture file.
 *
 * Exported with C linkage and the __cdecl convention (undecorated names on every Windows
 * target). Self-contained: include it alone. A program links it through its import library.
 *
 * single_detect_file reads the picture at `path` (any format the system's image codecs read:
 * PNG, JPEG, BMP, GIF, TIFF, ...), looks for QR codes in its first frame and hands the text of
 * the first code found to `writer`, in the process's ANSI code page (the page the caller works
 * in; 936, GBK, on Chinese systems): a code holding UTF-8 text is converted from UTF-8, a
 * character the code page lacks becoming the page's default character; a code whose bytes are
 * not UTF-8 (ASCII, text in the local code page, binary data) is handed over unchanged.
 * The writer may be called any number of times for one text, each call with the next piece;
 * the caller appends `size` * `count` bytes from `data` per call and returns that number
 * (returning less stops the delivery). A picture without a readable code, a missing file or a
 * file that is no picture gives no writer call at all.
 *
 * `path` is a zero-terminated byte string in the process's ANSI code page.
 * `context` is passed to the writer unchanged. `reserved` must be 0.
 * `max_codes` points to the largest number of codes to deliver; only 1 is supported (the
 * first code), and a null pointer or a value below 1 delivers nothing.
 *
 * Result: the number of codes delivered (0 or 1), or -1 for bad arguments.
 *
 * Not reentrant: a process calls it from one thread at a time.
 */
#ifndef VIDLOMO_INTERFACES_DECODEQR_API_H
#define VIDLOMO_INTERFACES_DECODEQR_API_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(DECODEQR_BUILD_DLL)
#define DECODEQR_API __declspec(dllexport)
#else
#define DECODEQR_API __declspec(dllimport)
#endif
#define DECODEQR_CALL __cdecl

#define DECODEQR_DLL_NAME "decodeqr.dll"

/* Receives the next piece of the text: `size` * `count` bytes at `data`. */
typedef size_t(DECODEQR_CALL* decodeqr_writer)(const void* data, size_t size, size_t count, void* context);

DECODEQR_API int DECODEQR_CALL single_detect_file(const char* path, void* context, int reserved,
                                                  int* max_codes, decodeqr_writer writer);

typedef int(DECODEQR_CALL* single_detect_file_fn)(const char* path, void* context, int reserved,
                                                  int* max_codes, decodeqr_writer writer);

#ifdef __cplusplus
}
#endif

#endif

#include "iconv.h"
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

/* "ISO-8859-1", "iso8859_1" and "ISO8859-1" name the same set: compare without case, "-", "_". */
static UINT code_page(const char* name) {
    char n[32];
    size_t i = 0;
    long number;
    char* end;
    for (; *name && i < sizeof n - 1; name++)
        if (*name != '-' && *name != '_') n[i++] = (char)toupper((unsigned char)*name);
    if (*name) return 0;
    n[i] = 0;
    if (!strcmp(n, "UTF8")) return CP_UTF8;
    if (!strcmp(n, "SJIS") || !strcmp(n, "SHIFTJIS")) return 932;
    if (!strcmp(n, "BIG5")) return 950;
    if (!strcmp(n, "CP437")) return 437;
    if (!strncmp(n, "ISO8859", 7) && n[7]) {
        number = strtol(n + 7, &end, 10);
        if (!*end && number >= 1 && number <= 16) return (UINT)(28590 + number);
    }
    return 0;
}

iconv_t iconv_open(const char* tocode, const char* fromcode) {
    UINT from = fromcode ? code_page(fromcode) : 0;
    CPINFO info;
    if (!tocode || code_page(tocode) != CP_UTF8 || !from || (from != CP_UTF8 && !GetCPInfo(from, &info))) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    return (iconv_t)(uintptr_t)from;
}

/* Converts the whole input or nothing: zbar hands over complete texts and tries the next
   character set when one fails, so a partial conversion is never of use to it. */
size_t iconv(iconv_t cd, char** inbuf, size_t* inleft, char** outbuf, size_t* outleft) {
    UINT from = (UINT)(uintptr_t)cd;
    int wide_len, utf8_len;
    WCHAR* wide;
    if (!inbuf || !*inbuf || !inleft || !*inleft) return 0;
    if (*inleft > INT_MAX / 4) {
        errno = E2BIG;
        return (size_t)-1;
    }
    /* Invalid sequences fail instead of turning into U+FFFD: that is how zbar tells which
       character set fits. */
    wide_len = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, *inbuf, (int)*inleft, NULL, 0);
    if (wide_len <= 0) {
        errno = EILSEQ;
        return (size_t)-1;
    }
    wide = (WCHAR*)malloc(sizeof(WCHAR) * (size_t)wide_len);
    if (!wide) {
        errno = ENOMEM;
        return (size_t)-1;
    }
    MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, *inbuf, (int)*inleft, wide, wide_len);
    utf8_len = WideCharToMultiByte(CP_UTF8, 0, wide, wide_len, NULL, 0, NULL, NULL);
    if (utf8_len <= 0 || (size_t)utf8_len > *outleft) {
        free(wide);
        errno = utf8_len <= 0 ? EILSEQ : E2BIG;
        return (size_t)-1;
    }
    WideCharToMultiByte(CP_UTF8, 0, wide, wide_len, *outbuf, utf8_len, NULL, NULL);
    free(wide);
    *inbuf += *inleft;
    *inleft = 0;
    *outbuf += utf8_len;
    *outleft -= (size_t)utf8_len;
    return 0;
}

int iconv_close(iconv_t cd) {
    (void)cd; /* the handle is only the code page number */
    return 0;
}

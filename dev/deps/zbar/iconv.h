/* iconv over the Windows code pages, as far as zbar's QR text extraction needs it: conversion
   to "UTF-8" from UTF-8, ISO8859-n, CP437, SJIS and BIG-5. Any other pair is refused (EINVAL). */
#ifndef WINICONV_ICONV_H
#define WINICONV_ICONV_H
#include <stddef.h>
typedef void* iconv_t;
iconv_t iconv_open(const char* tocode, const char* fromcode);
size_t iconv(iconv_t cd, char** inbuf, size_t* inleft, char** outbuf, size_t* outleft);
int iconv_close(iconv_t cd);
#endif

// COutputText: a child's console output decoded into wide text as it arrives (inside utilvex
// only).
//
// The text lives in one reserved stretch of address space whose pages are committed as the text
// grows, so a long output is never copied to grow and each page is touched once; bytes are
// decoded read by read, with a character split between two reads carried over whole. The text
// handed out is released with Release (CProcess32Info::ReleaseOutput).
#pragma once

#include <windows.h>

#include <string>

class COutputText {
public:
    // `utf8Command`: the bytes are UTF-8 whatever they begin with.
    explicit COutputText(bool utf8Command);
    ~COutputText();
    COutputText(const COutputText&) = delete;
    COutputText& operator=(const COutputText&) = delete;

    // Decodes what forms whole characters and keeps an incomplete end for the next bytes.
    // False when no memory was left for the text (what came before stays).
    bool Append(const char* bytes, size_t length);
    // Decodes what is left, ends the text with a zero and hands it over.
    wchar_t* Finish();
    static void Release(wchar_t* text);

private:
    // Room for `more` characters after the current end.
    bool Reserve(size_t more);
    void Decode(const unsigned char* bytes, size_t length);
    // How many of the trailing bytes form an incomplete character.
    size_t IncompleteTail(const unsigned char* bytes, size_t length) const;

    UINT codePage_;
    bool utf8Command_;
    bool decided_ = false;  // the byte-order mark was looked for
    std::string pending_;   // bytes of an incomplete character, or the first bytes before deciding
    wchar_t* base_ = nullptr;
    size_t reservedChars_ = 0;
    size_t committedChars_ = 0;
    size_t length_ = 0;
};

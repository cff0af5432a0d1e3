#include "sysinfo/output_text.h"

#include <algorithm>
#include <cstring>

namespace {

const size_t kCommitStepChars = 1 << 20;            // 2 MB of text at a time
const size_t kFirstReserveChars = size_t(1) << 28;  // 512 MB of address space, not of memory

wchar_t* ReserveRegion(size_t chars) {
    return static_cast<wchar_t*>(VirtualAlloc(nullptr, chars * sizeof(wchar_t), MEM_RESERVE, PAGE_READWRITE));
}

}  // namespace

COutputText::COutputText(bool utf8Command)
    : codePage_(utf8Command ? CP_UTF8 : GetACP()), utf8Command_(utf8Command) {}

COutputText::~COutputText() {
    Release(base_);
}

void COutputText::Release(wchar_t* text) {
    if (text) VirtualFree(text, 0, MEM_RELEASE);
}

bool COutputText::Reserve(size_t more) {
    const size_t needed = length_ + more + 1;  // and the final zero
    if (needed <= committedChars_) return true;
    if (needed > reservedChars_) {
        size_t chars = std::max(kFirstReserveChars, reservedChars_ * 2);
        while (chars < needed) chars *= 2;
        wchar_t* region = ReserveRegion(chars);
        if (!region) return false;
        if (base_) {
            // Beyond half a gigabyte of text: one move into a larger stretch.
            const size_t commit = (needed + kCommitStepChars - 1) / kCommitStepChars * kCommitStepChars;
            if (!VirtualAlloc(region, commit * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE)) {
                VirtualFree(region, 0, MEM_RELEASE);
                return false;
            }
            memcpy(region, base_, length_ * sizeof(wchar_t));
            VirtualFree(base_, 0, MEM_RELEASE);
            committedChars_ = commit;
        }
        base_ = region;
        reservedChars_ = chars;
    }
    if (needed > committedChars_) {
        const size_t commit =
            std::min(reservedChars_, (needed + kCommitStepChars - 1) / kCommitStepChars * kCommitStepChars);
        if (!VirtualAlloc(base_ + committedChars_, (commit - committedChars_) * sizeof(wchar_t), MEM_COMMIT,
                          PAGE_READWRITE))
            return false;
        committedChars_ = commit;
    }
    return true;
}

size_t COutputText::IncompleteTail(const unsigned char* bytes, size_t length) const {
    if (codePage_ == CP_UTF8) {
        // Back over continuation bytes to the sequence's first byte; complete when it has them all.
        size_t back = 0;
        while (back < length && back < 4 && (bytes[length - 1 - back] & 0xC0) == 0x80) ++back;
        if (back == length || back >= 4) return 0;
        const unsigned char lead = bytes[length - 1 - back];
        const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        return back + 1 < need ? back + 1 : 0;
    }
    // A lead byte at the end waits for its trail byte. Whether the last byte is a lead byte
    // depends on the bytes before it: walk the last run of bytes from 0x80 on.
    size_t start = length;
    while (start > 0 && bytes[start - 1] >= 0x80) --start;
    size_t i = start;
    bool leadAtEnd = false;
    while (i < length) {
        if (IsDBCSLeadByteEx(codePage_, bytes[i])) {
            if (i + 1 == length) leadAtEnd = true;
            i += 2;
        } else {
            i += 1;
        }
    }
    return leadAtEnd ? 1 : 0;
}

void COutputText::Decode(const unsigned char* bytes, size_t length) {
    // Plain ASCII is widened directly (the system does the same for it, only slower); everything
    // else goes through the system in whole characters.
    wchar_t* out = base_ + length_;
    size_t i = 0;
    while (i < length) {
        if (bytes[i] < 0x80) {
            *out++ = bytes[i++];
            continue;
        }
        size_t end = i;
        while (end < length && bytes[end] >= 0x80) {
            const bool pair =
                codePage_ != CP_UTF8 && IsDBCSLeadByteEx(codePage_, bytes[end]) && end + 1 < length;
            end += pair ? 2 : 1;  // a trail byte may look like ASCII
        }
        end = std::min(end, length);
        const int piece = static_cast<int>(end - i);
        int count =
            MultiByteToWideChar(codePage_, 0, reinterpret_cast<const char*>(bytes + i), piece, out, piece);
        out += count > 0 ? count : 0;
        i = end;
    }
    length_ = static_cast<size_t>(out - base_);
}

bool COutputText::Append(const char* data, size_t length) {
    if (!decided_) {
        // The first three bytes tell whether a UTF-8 byte-order mark leads the text.
        if (pending_.size() + length < 3) {
            pending_.append(data, length);
            return true;
        }
        decided_ = true;
        std::string head = pending_ + std::string(data, std::min(length, static_cast<size_t>(3)));
        pending_.clear();
        if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            codePage_ = CP_UTF8;
            const size_t fromNew = 3 - (head.size() - std::min(length, static_cast<size_t>(3)));
            data += fromNew;
            length -= fromNew;
        } else {
            const size_t kept = head.size() - std::min(length, static_cast<size_t>(3));
            pending_.assign(head, 0, kept);  // bytes held back before deciding come first
        }
    }
    if (!pending_.empty()) {
        // Finish the held-back character with the first new bytes.
        auto incomplete = [this] {
            return IncompleteTail(reinterpret_cast<const unsigned char*>(pending_.data()), pending_.size()) !=
                   0;
        };
        while (length > 0 && incomplete()) {
            pending_ += *data++;
            --length;
        }
        if (incomplete()) return true;
        if (!Reserve(pending_.size())) return false;
        Decode(reinterpret_cast<const unsigned char*>(pending_.data()), pending_.size());
        pending_.clear();
    }
    if (length == 0) return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    const size_t tail = IncompleteTail(bytes, length);
    if (!Reserve(length)) return false;
    Decode(bytes, length - tail);
    pending_.assign(data + length - tail, tail);
    return true;
}

wchar_t* COutputText::Finish() {
    if (!decided_ && pending_.size() >= 3 && pending_.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        pending_.erase(0, 3);
        codePage_ = CP_UTF8;
    }
    decided_ = true;
    if (!Reserve(pending_.size())) return nullptr;
    if (!pending_.empty()) {
        // An unfinished character at the very end is decoded as it is (the system's
        // replacement for it).
        int count = MultiByteToWideChar(codePage_, 0, pending_.data(), static_cast<int>(pending_.size()),
                                        base_ + length_, static_cast<int>(pending_.size()));
        length_ += count > 0 ? static_cast<size_t>(count) : 0;
        pending_.clear();
    }
    base_[length_] = L'\0';
    wchar_t* text = base_;
    base_ = nullptr;
    reservedChars_ = committedChars_ = length_ = 0;
    return text;
}

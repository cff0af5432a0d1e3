/*
 * Builds and checks the 16-byte video record header, writing every number big-endian.
 * MakeVideoRecord puts an encoded header before a payload. The fault helpers pack and unpack the
 * 8-byte payload that DecodeVideoHeader demands for kind 3.
 */
#include "video_wire.h"

#include <cstring>

#include "net_io.h"

namespace standin {

namespace {
const char kMagic[4] = {'V', 'F', 'R', 'M'};

void PutBigEndian16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
}
uint16_t GetBigEndian16(const uint8_t* in) {
    return static_cast<uint16_t>((in[0] << 8) | in[1]);
}
}  // namespace

// Byte offsets are: magic 0–3, kind 4–7, width 8–9, height 10–11, payload size 12–15. No values
// are checked here.
void EncodeVideoHeader(const VideoRecordHeader& header, uint8_t out[kVideoHeaderSize]) {
    std::memcpy(out, kMagic, 4);
    PutBigEndian32(out + 4, header.kind);
    PutBigEndian16(out + 8, header.width);
    PutBigEndian16(out + 10, header.height);
    PutBigEndian32(out + 12, header.payloadSize);
}

// Fields are filled before they are checked, so *header holds the decoded values even when false
// is returned.
bool DecodeVideoHeader(const uint8_t in[kVideoHeaderSize], VideoRecordHeader* header) {
    if (std::memcmp(in, kMagic, 4) != 0) return false;
    header->kind = GetBigEndian32(in + 4);
    header->width = GetBigEndian16(in + 8);
    header->height = GetBigEndian16(in + 10);
    header->payloadSize = GetBigEndian32(in + 12);
    if (header->kind < kVideoKindJpeg || header->kind > kVideoKindFault) return false;
    if (header->payloadSize > kVideoMaxPayload) return false;
    if (header->kind == kVideoKindFault && header->payloadSize != 8) return false;
    return true;
}

std::string MakeVideoRecord(uint32_t kind, uint16_t width, uint16_t height, const std::string& payload) {
    VideoRecordHeader header;
    header.kind = kind;
    header.width = width;
    header.height = height;
    header.payloadSize = static_cast<uint32_t>(payload.size());
    std::string record(kVideoHeaderSize, '\0');
    EncodeVideoHeader(header, reinterpret_cast<uint8_t*>(&record[0]));
    record += payload;
    return record;
}

// Signed values travel as their 32-bit two's-complement pattern: -1 becomes FF FF FF FF, and
// ParseFaultPayload casts it back to -1.
std::string MakeFaultPayload(int32_t code, int32_t category) {
    std::string payload(8, '\0');
    PutBigEndian32(reinterpret_cast<uint8_t*>(&payload[0]), static_cast<uint32_t>(code));
    PutBigEndian32(reinterpret_cast<uint8_t*>(&payload[4]), static_cast<uint32_t>(category));
    return payload;
}

bool ParseFaultPayload(const std::string& payload, int32_t* code, int32_t* category) {
    if (payload.size() != 8) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(payload.data());
    *code = static_cast<int32_t>(GetBigEndian32(p));
    *category = static_cast<int32_t>(GetBigEndian32(p + 4));
    return true;
}

}  // namespace standin

// Wire format of the phone's video connection (our own, simple on purpose).
//
// Client -> phone, once, right after connecting: the first message.
//     u32 big-endian length, then that many bytes (the length may be 0).
// Phone -> client, repeated: one record per frame or notice.
//     16-byte header: "VFRM", u32 BE kind, u16 BE width, u16 BE height, u32 BE payload length;
//     then the payload.
//     kind 1  JPEG picture of width x height (always the phone's landscape-shaped frame).
//     kind 2  end of stream: the phone has nothing more to send; no payload.
//     kind 3  fault notice from the phone: payload = i32 BE code, i32 BE category.
// A header with another magic, an unknown kind or a payload above kMaxPayload is a broken
// stream: the receiver drops the connection.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

constexpr uint32_t kVideoKindJpeg = 1;
constexpr uint32_t kVideoKindEnd = 2;
constexpr uint32_t kVideoKindFault = 3;
constexpr size_t kVideoHeaderSize = 16;
constexpr uint32_t kVideoMaxPayload = 16u << 20;
constexpr uint32_t kVideoMaxFirstMessage = 64u << 10;

struct VideoRecordHeader {
    uint32_t kind = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t payloadSize = 0;
};

void EncodeVideoHeader(const VideoRecordHeader& header, uint8_t out[kVideoHeaderSize]);

// Checks the magic, the kind and the payload bound.
bool DecodeVideoHeader(const uint8_t in[kVideoHeaderSize], VideoRecordHeader* header);

// A whole record (header and payload) ready to send.
std::string MakeVideoRecord(uint32_t kind, uint16_t width, uint16_t height, const std::string& payload);

std::string MakeFaultPayload(int32_t code, int32_t category);
bool ParseFaultPayload(const std::string& payload, int32_t* code, int32_t* category);

}  // namespace standin

/*
 * Builds and parses the agent wire frames. Each frame is a four-byte big-endian length covering
 * kind plus message, then a four-byte big-endian kind, then the message bytes. EncodeFrame
 * serializes a protobuf and hands it to EncodeRawFrame. FrameReader::Next cuts whole frames from
 * the bytes that Append gathered, moving a start offset forward instead of erasing after each
 * frame.
 */
#include "protocol/agent_framing.h"

namespace agent_wire {

namespace {

void PutBigEndian(std::string* out, uint32_t value) {
    out->push_back(static_cast<char>(value >> 24));
    out->push_back(static_cast<char>(value >> 16));
    out->push_back(static_cast<char>(value >> 8));
    out->push_back(static_cast<char>(value));
}

uint32_t GetBigEndian(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

}  // namespace

std::string EncodeRawFrame(uint32_t kind, const std::string& bytes) {
    std::string frame;
    frame.reserve(kLengthBytes + kKindBytes + bytes.size());
    // The length does not count its own four bytes, so a 10-byte message gets length 14.
    PutBigEndian(&frame, static_cast<uint32_t>(kKindBytes + bytes.size()));
    PutBigEndian(&frame, kind);
    frame += bytes;
    return frame;
}

std::string EncodeFrame(uint32_t kind, const google::protobuf::MessageLite& message) {
    return EncodeRawFrame(kind, message.SerializeAsString());
}

FrameReader::Result FrameReader::Next(uint32_t* kind, std::string* message) {
    // Once stuck, every later call returns BadLength without looking at the buffer.
    if (stuck_) return Result::BadLength;
    if (Pending() < kLengthBytes) return Result::NeedMore;
    const uint32_t length = GetBigEndian(buffer_.data() + start_);
    if (length < kKindBytes || length > maxFrame_) {
        badLength_ = length;
        stuck_ = true;  // the stream is lost: no later frame can be found
        return Result::BadLength;
    }
    // The length was already checked, so an oversized header is refused before its body arrives.
    if (Pending() < kLengthBytes + length) return Result::NeedMore;
    *kind = GetBigEndian(buffer_.data() + start_ + kLengthBytes);
    message->assign(buffer_.data() + start_ + kLengthBytes + kKindBytes, length - kKindBytes);
    start_ += kLengthBytes + length;
    // Drop consumed bytes once they outweigh what is left, so the buffer does not grow forever.
    if (start_ > 4096 && start_ * 2 > buffer_.size()) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    return Result::Frame;
}

}  // namespace agent_wire

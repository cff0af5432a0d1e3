// How messages of the agent schema travel on a TCP connection between the program and a phone
// agent. One frame:
//
//   length   4 bytes, big-endian: the number of bytes that follow (kind + message), at least 4
//   kind     4 bytes, big-endian: the MessageType value of the message
//   message  length - 4 bytes: the protobuf encoding of the message
//
// A frame whose length is below 4 or above the reader's limit ends the connection: the stream
// cannot be trusted to find the next frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <google/protobuf/message_lite.h>

namespace agent_wire {

constexpr size_t kLengthBytes = 4;
constexpr size_t kKindBytes = 4;
// Largest frame accepted from an agent by default: its messages are registrations and reports.
constexpr uint32_t kDefaultMaxFrame = 1u << 20;

// The frame of a message (the message must have its required fields).
std::string EncodeFrame(uint32_t kind, const google::protobuf::MessageLite& message);
// The frame of a kind and message bytes as they are (for tests and stand-ins).
std::string EncodeRawFrame(uint32_t kind, const std::string& bytes);

// Cuts frames out of a byte stream as it arrives.
class FrameReader {
public:
    enum class Result { NeedMore, Frame, BadLength };

    explicit FrameReader(uint32_t maxFrame = kDefaultMaxFrame) : maxFrame_(maxFrame) {}

    void Append(const char* data, size_t size) { buffer_.append(data, size); }
    // Takes the next whole frame: Frame with kind and message set, NeedMore when the buffer holds
    // less than a frame, BadLength when the length field is out of bounds (the reader is then
    // stuck: drop the connection). The length is judged as soon as its four bytes arrived.
    Result Next(uint32_t* kind, std::string* message);
    // Bytes held that are not yet a whole frame.
    size_t Pending() const { return buffer_.size() - start_; }
    uint32_t LastBadLength() const { return badLength_; }

private:
    std::string buffer_;
    size_t start_ = 0;
    uint32_t maxFrame_;
    uint32_t badLength_ = 0;
    bool stuck_ = false;
};

}  // namespace agent_wire

// The agent connection's framing: bytes of a frame worked out by hand, frames cut anywhere,
// lengths out of bounds judged as soon as the length arrived, and random bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "protocol/agent_framing.h"

namespace {

using agent_wire::FrameReader;

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

TEST(AgentFraming, LengthThenKindThenMessageBigEndian) {
    // length 6 = 4 kind bytes + 2 message bytes; kind 513 = 0x201.
    EXPECT_EQ(Bytes({0, 0, 0, 6, 0, 0, 2, 1, 'a', 'b'}), agent_wire::EncodeRawFrame(513, "ab"));
    EXPECT_EQ(Bytes({0, 0, 0, 4, 0, 0, 1, 0x10}), agent_wire::EncodeRawFrame(272, ""));
}

TEST(AgentFraming, FramesCutAtEveryByteComeOutWhole) {
    const std::string stream = agent_wire::EncodeRawFrame(531, "xyz") + agent_wire::EncodeRawFrame(513, "") +
                               agent_wire::EncodeRawFrame(0x01020304, std::string(300, 'q'));
    FrameReader reader;
    std::vector<std::pair<uint32_t, std::string>> frames;
    for (char c : stream) {
        reader.Append(&c, 1);
        uint32_t kind;
        std::string message;
        while (reader.Next(&kind, &message) == FrameReader::Result::Frame) frames.emplace_back(kind, message);
    }
    ASSERT_EQ(3u, frames.size());
    EXPECT_EQ(531u, frames[0].first);
    EXPECT_EQ("xyz", frames[0].second);
    EXPECT_EQ(513u, frames[1].first);
    EXPECT_EQ("", frames[1].second);
    EXPECT_EQ(0x01020304u, frames[2].first);
    EXPECT_EQ(std::string(300, 'q'), frames[2].second);
    EXPECT_EQ(0u, reader.Pending());
}

TEST(AgentFraming, LengthsOutOfBoundsStopTheReaderAtOnce) {
    const struct {
        std::string bytes;
        uint32_t length;
    } cases[] = {
        {Bytes({0, 0, 0, 0}), 0},               // nothing, not even a kind
        {Bytes({0, 0, 0, 3, 0, 0, 2}), 3},      // shorter than a kind
        {Bytes({0x80, 0, 0, 0}), 0x80000000u},  // 2 GB: judged before any of it arrives
        {Bytes({0, 0x10, 0, 1}), 0x00100001u},  // one byte over the 1 MiB limit
        {Bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}), 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        FrameReader reader(1u << 20);
        reader.Append(c.bytes.data(), c.bytes.size());
        uint32_t kind;
        std::string message;
        EXPECT_EQ(FrameReader::Result::BadLength, reader.Next(&kind, &message)) << c.length;
        EXPECT_EQ(c.length, reader.LastBadLength());
        // Whatever follows, the stream stays lost.
        const std::string good = agent_wire::EncodeRawFrame(513, "");
        reader.Append(good.data(), good.size());
        EXPECT_EQ(FrameReader::Result::BadLength, reader.Next(&kind, &message));
    }
    // Exactly the limit is accepted.
    FrameReader reader(16);
    const std::string frame = agent_wire::EncodeRawFrame(1, std::string(12, 'x'));
    reader.Append(frame.data(), frame.size());
    uint32_t kind;
    std::string message;
    EXPECT_EQ(FrameReader::Result::Frame, reader.Next(&kind, &message));
}

TEST(AgentFraming, RandomBytesEitherFrameOrStop) {
    std::mt19937 random(20261213);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 64, '\0');
        for (char& c : bytes) c = static_cast<char>(random() % 4 == 0 ? 0 : random());
        FrameReader reader(1024);
        reader.Append(bytes.data(), bytes.size());
        uint32_t kind;
        std::string message;
        size_t consumed = 0;
        FrameReader::Result result;
        while ((result = reader.Next(&kind, &message)) == FrameReader::Result::Frame)
            consumed += 8 + message.size();
        ASSERT_LE(consumed, bytes.size());
        if (result == FrameReader::Result::NeedMore) {
            EXPECT_EQ(bytes.size() - consumed, reader.Pending());
        }
    }
}

}  // namespace

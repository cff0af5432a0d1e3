// Pieces of the agent messages that both ends build the same way.
#pragma once

#include <cstdint>

#include "mobilemorvik.pb.h"

namespace agent_wire {

// The header every request begins with: the schema's default version, the sender's sequence
// number, status 0.
inline protobuf::Header MakeHeader(uint32_t sequence) {
    protobuf::Header header;
    header.set_version(header.version());
    header.set_sequence(sequence);
    header.set_status(0);
    return header;
}

}  // namespace agent_wire

// The phone agent's message schema in the protobuf runtime of this process.
#pragma once

#include <string>

namespace google {
namespace protobuf {
class FileDescriptor;
}
}  // namespace google

namespace agent_schema {

// Name of the schema file as the agents and every other tool know it.
constexpr const char* kSchemaFileName = "mobilemorvik.proto";

// The schema's descriptor in the runtime's generated pool. The generated code adds it during
// static initialisation; calling this at start-up (before any window exists) also keeps the
// linker from dropping the generated code out of the program. Never null.
const google::protobuf::FileDescriptor* RegisterAgentSchema();

// Version of the protobuf runtime linked into the program, as "major.minor.patch".
std::string RuntimeVersion();

}  // namespace agent_schema

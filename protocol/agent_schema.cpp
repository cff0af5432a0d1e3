#include "protocol/agent_schema.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/stubs/common.h>

#include "mobilemorvik.pb.h"

namespace agent_schema {

const google::protobuf::FileDescriptor* RegisterAgentSchema() {
    // Touching a generated descriptor runs the generated registration if it has not run yet.
    return protobuf::Header::descriptor()->file();
}

std::string RuntimeVersion() {
    return google::protobuf::internal::VersionString(GOOGLE_PROTOBUF_VERSION);
}

}  // namespace agent_schema

// Every message and enumeration of the schema as the runtime sees it, against the table of the
// wire contract written out below: field numbers, names, labels and types, enumeration values;
// then every message built with all its fields, serialised and parsed back, and refused when a
// required field is missing.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "mobilemorvik.pb.h"
#include "protocol/agent_schema.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// message name, "number:name:label:type ..." in field-number order.
const std::vector<std::pair<std::string, std::string>> kMessages = {
    {"Header", "1:version:required:fixed32 2:sequence:required:fixed32 3:status:required:fixed32"},
    {"RegSelf_Req", "1:header:required:Header 2:url:required:string 3:arg:optional:string"},
    {"Group_Req", "1:header:required:Header 2:command:required:GroupCommand 3:group_addr:required:string"},
    {"System_Req", "1:header:required:Header 2:command:required:SystemCommand 3:arg:optional:string"},
    {"Function_Req", "1:header:required:Header 2:item:required:FunctionItem 3:status:required:bool"},
    {"Contact_Req", "1:header:required:Header 2:command:required:ContactCommand 3:url:required:string"},
    {"Picture_Req", "1:header:required:Header 2:command:required:PictureCommand 3:url:required:string"},
    {"File_Req",
     "1:header:required:Header 2:command:required:FileCommand 3:name:repeated:string 4:url:required:string "
     "5:dest_name:optional:string"},
    {"InstallApp_Req",
     "1:header:required:Header 2:name:required:string 3:pkg:required:string 4:version:required:string "
     "5:url:required:string"},
    {"UpgradeMorvik_Req",
     "1:header:required:Header 2:name:required:string 3:pkg:required:string 4:version:required:string "
     "5:url:required:string"},
    {"PointerCoords",
     "1:AXISORIENTATION:required:int32 2:AXISX:required:double 3:AXISY:required:double "
     "4:AXISSIZE:required:double 5:AXISPRESSURE:required:double 6:AXISTOOLMINOR:required:double "
     "7:AXISTOOLMAJOR:required:double 8:AXISTOUCHMINOR:required:double 9:AXISTOUCHMAJOR:required:double"},
    {"MotionEvent",
     "1:Action:required:int32 2:DownTime:required:int64 3:EventTime:required:int64 "
     "4:MetaState:required:int32 5:XPrecision:required:float 6:YPrecision:required:float "
     "7:DeviceId:required:int32 8:EdgeFlag:required:int32 9:Source:required:int32 10:Flags:required:int32 "
     "11:PointerIds:repeated:int32 12:PointerCoords:repeated:PointerCoords"},
    {"KeyEvent", "1:key_code:required:int32"},
    {"TouchPoint", "1:id:required:int32 2:x:required:float 3:y:required:float 4:action:required:TouchAction"},
    {"TouchEvent", "1:points:repeated:TouchPoint"},
    {"SendKeyEvent", "1:header:required:Header 2:event:required:KeyEvent"},
    {"SendMotionEvent", "1:header:required:Header 2:event:required:MotionEvent"},
    {"SendTouchEvent", "1:header:required:Header 2:event:required:TouchEvent"},
    {"SendTextInput", "1:header:required:Header 2:text:required:string"},
    {"Script_Req",
     "1:header:required:Header 2:command:required:ScriptCommand 3:name:required:string 4:url:required:string "
     "5:option:required:ScriptOption 6:md5:required:string 7:content:optional:bytes"},
    {"Task_Req",
     "1:header:required:Header 2:option:required:TaskOption 3:task_id:required:string "
     "4:trigger_time:required:string 5:script_queue:repeated:string 6:url:required:string "
     "7:loops:optional:int32"},
    {"Lock_Req", "1:header:required:Header 2:opt:required:bool"},
    {"Ipa_Req", "1:header:required:Header 2:identifier:repeated:string 3:option:required:IpaOption"},
    {"CMessage_Req", "1:header:required:Header 2:msg:required:string"},
    {"CRegister_Req",
     "1:header:required:Header 2:ip:required:string 3:platform:required:string 4:device_name:required:string "
     "5:device_id:required:string 6:live_url:required:string 7:morvik_version:required:string "
     "9:lock_status:required:bool 10:inuse:required:bool 11:server:required:string 12:arg:optional:string "
     "13:screen_size:optional:string"},
    {"CLoadContact_Req", "1:header:required:Header 2:device_id:required:string"},
    {"CLoadPicture_Req", "1:header:required:Header 2:device_id:required:string"},
    {"CLoadFile_Req", "1:header:required:Header 2:device_id:required:string 3:name:required:string"},
    {"CLoadApp_Req",
     "1:header:required:Header 2:device_id:required:string 3:name:required:string 4:pkg:required:string "
     "5:version:required:string"},
    {"CLoadScript_Req",
     "1:header:required:Header 2:device_id:required:string 3:name:required:string 4:task_id:required:string "
     "5:index:required:int32 6:option:required:ScriptOption"},
    {"CReportTask_Req", "1:header:required:Header 2:task_id:required:string 3:status:required:TaskStatus"},
    {"CReportScript_Req", "1:header:required:Header 2:name:required:string 3:status:required:ScriptStatus"},
    {"CReportApp_Req", "1:header:required:Header 2:name:required:string 3:status:required:AppStatus"},
    {"CReportScreenLock_Req", "1:header:required:Header 2:locked:required:bool"},
    {"CReportScreenOri_Req", "1:header:required:Header 2:orientation:required:int32"},
    {"FileInfo",
     "1:name:required:string 2:isdir:required:bool 3:fSize:required:int64 4:createTime:required:int64 "
     "5:modifyTime:required:int64"},
    {"CReportFileList_Req", "1:header:required:Header 2:files:repeated:FileInfo"},
    {"CReportFileOpResult_Req",
     "1:header:required:Header 2:command:required:FileCommand 3:result:required:int32"},
    {"CReportUserOnOff_Req", "1:header:required:Header 2:on:required:bool"},
    {"CReportFileExportByCloud_Req", "1:header:required:Header 2:name:repeated:string 3:url:required:string"},
    {"CReportFileImportPos_Req", "1:header:required:Header 2:name:required:string 3:pos:required:int32"},
    {"CReportRecordFailed_Req", "1:header:required:Header 2:err:required:string"},
    {"CReportScreenCapByCloud_Req", "1:header:required:Header 2:name:required:string 3:url:required:string"},
    {"CReportScriptLog_Req", "1:header:required:Header 2:name:required:string 3:log:required:string"},
    {"AppInfo",
     "1:identifier:required:string 2:item_name:required:string 3:icon_b64:required:string "
     "4:run:required:bool"},
    {"CReportIpaList_Req", "1:header:required:Header 2:apps:repeated:AppInfo"},
    {"CReportIpa_Req", "1:header:required:Header 2:identifier:repeated:string 3:status:repeated:IpaStatus"},
    {"CReportNameChanged_Req", "1:header:required:Header 2:new_name:required:string"},
    {"CReportNetwork_Req", "1:header:required:Header 2:status:required:NetworkStatus"},
};

// Enumerations are checked by name, value by value, so their order here does not matter. Gaps such
// as TaskOption going from 5 to 7 are part of the contract: the value-count check below fails if
// the schema adds a value in a gap.
const std::vector<std::pair<std::string, std::vector<std::pair<std::string, int>>>> kEnums = {
    {"MessageType",
     {{"T_MESSAGE_REQ", 256},
      {"T_REG_SELF_REQ", 257},
      {"T_GROUP_REQ", 258},
      {"T_SYSTEM_REQ", 259},
      {"T_FUNCTION_REQ", 260},
      {"T_CONTACT_REQ", 261},
      {"T_PICUTRE_REQ", 262},
      {"T_INSTALL_APP_REQ", 263},
      {"T_UPGRADE_MORVIK_REQ", 264},
      {"T_KEY_EVENT_REQ", 265},
      {"T_MOTION_EVENT_REQ", 266},
      {"T_TOUCH_EVENT_REQ", 267},
      {"T_TEXT_INPUT_REQ", 268},
      {"T_SCRIPT_REQ", 272},
      {"T_TASK_REQ", 273},
      {"T_LOCK_REQ", 275},
      {"T_FILE_REQ", 288},
      {"T_IPA_REQ", 289},
      {"T_C_MESSAGE_REQ", 512},
      {"T_C_REGISTER_REQ", 513},
      {"T_C_LOAD_CONTACT_REQ", 517},
      {"T_C_LOAD_PICTURE_REQ", 518},
      {"T_C_LOAD_APP_REQ", 519},
      {"T_C_LOAD_SCRIPT_REQ", 528},
      {"T_C_REPORT_TASK_REQ", 529},
      {"T_C_REPORT_SCRIPT_REQ", 531},
      {"T_C_REPORT_APP_REQ", 532},
      {"T_C_REPORT_SCREEN_LOCK_REQ", 533},
      {"T_C_REPORT_SCREEN_ORI_REQ", 534},
      {"T_C_REPORT_SCREEN_CAP_REQ", 535},
      {"T_C_REPORT_FILE_LIST_REQ", 536},
      {"T_C_EXPORT_FILE_REQ", 537},
      {"T_C_REPORT_FILE_OP_REQ", 538},
      {"T_C_REPORT_USER_ON_OFF_REQ", 539},
      {"T_C_REPORT_FILE_EXPORT_BY_CLOUD_REQ", 540},
      {"T_C_REPORT_FILE_IMPORT_POS_REQ", 541},
      {"T_C_REPORT_RECORD_FAILED_REQ", 542},
      {"T_C_REPORT_SCREEN_CAP_BY_CLOUD_REQ", 543},
      {"T_C_LOAD_FILE_REQ", 544},
      {"T_C_REPORT_SCREEN_CAP1_REQ", 545},
      {"T_C_EXPORT_FILE1_REQ", 546},
      {"T_C_REPORT_SCRIPT_LOG_REQ", 547},
      {"T_C_REPORT_IPA_LIST_REQ", 548},
      {"T_C_REPORT_IPA_REQ", 549},
      {"T_C_REPORT_NAME_CHANGED", 550},
      {"T_C_REPORT_NETWORK", 551},
      {"T_LOAD_CONTACT_RESP", 773},
      {"T_LOAD_PICTURE_RESP", 774},
      {"T_LOAD_APP_RESP", 775},
      {"T_LOAD_SCRIPT_RESP", 784},
      {"T_LOAD_FILE_RESP", 800}}},
    {"GroupCommand", {{"COMMAND_GROUP_ADD", 1}, {"COMMAND_GROUP_REMOVE", 2}}},
    {"SystemCommand",
     {{"COMMAND_NONE", 0},
      {"COMMAND_HOME", 1},
      {"COMMAND_REBOOT", 2},
      {"COMMAND_SCREEN_LOCK", 3},
      {"COMMAND_SCREEN_UNLOCK", 4},
      {"COMMAND_OPEN_PROCMGR", 5},
      {"COMMAND_BACK", 6},
      {"COMMAND_SET_VIDEO_QUALITY", 7},
      {"COMMAND_RENAME", 8},
      {"COMMAND_SCREEN_CAP", 9},
      {"COMMAND_REMOVE_DEVICE", 10},
      {"COMMAND_SET_FILEURL", 11},
      {"COMMAND_AIRPLAY_ON", 12},
      {"COMMAND_AIRPLAY_OFF", 13},
      {"COMMAND_KILL_BACKGROUND", 14},
      {"COMMAND_CLEAR_CRASH_LOGS", 15},
      {"COMMAND_SHUTDOWN", 16}}},
    {"FunctionItem",
     {{"ITEM_WIFI", 1},
      {"ITEM_MOBILE_NETWORK", 2},
      {"ITEM_AIRPLANE_MODE", 3},
      {"ITEM_MUTE", 4},
      {"ITEM_AUTO_CONNECT", 5},
      {"ITEM_SCRIPT_VIBRATE", 6},
      {"ITEM_SCRIPT_SHOWLOG", 7}}},
    {"ContactCommand", {{"COMMAND_CONTACT_IMPORT", 1}, {"COMMAND_CONTACT_CLEAR", 2}}},
    {"PictureCommand", {{"COMMAND_PICTURE_IMPORT", 1}, {"COMMAND_PICTURE_CLEAR", 2}}},
    {"FileCommand",
     {{"COMMAND_FILE_IMPORT", 1},
      {"COMMAND_FILE_DELETE", 2},
      {"COMMAND_FILE_EXPORT", 3},
      {"COMMAND_FILE_LIST", 4},
      {"COMMAND_FILE_MKDIR", 5},
      {"COMMAND_FILE_RENAME", 6},
      {"COMMAND_FILE_STOP_IMPORT", 7},
      {"COMMAND_FILE_STOP_EXPORT", 8}}},
    {"TouchAction", {{"ACTION_UP", 1}, {"ACTION_DOWN", 2}, {"ACTION_MOVE", 3}}},
    {"ScriptCommand",
     {{"COMMAND_SCRIPT_LOAD", 1},
      {"COMMAND_SCRIPT_STOP", 2},
      {"COMMAND_SCRIPT_PAUSE", 3},
      {"COMMAND_SCRIPT_RESUME", 4},
      {"COMMAND_SCRIPT_REMOVE", 5}}},
    {"ScriptOption",
     {{"OPTION_SCRIPT_WITH_UI", 1},
      {"OPTION_SCRIPT_ONLY", 2},
      {"OPTION_UI_ONLY", 3},
      {"OPTION_UI_NEED_SCRIPT", 4}}},
    {"TaskOption",
     {{"OPTION_TASK_ADD", 1},
      {"OPTION_TASK_QUERY", 2},
      {"OPTION_TASK_CANCEL", 3},
      {"OPTION_TASK_UPDATE", 4},
      {"OPTION_TASK_UPSERT_BOOT", 5},
      {"OPTION_TASK_REMOVE_BOOT", 7}}},
    {"IpaOption", {{"OPTION_IPA_LIST", 1}, {"OPTION_IPA_UNINSTALL", 2}, {"OPTION_IPA_CLEARCACHE", 3}}},
    {"TaskStatus",
     {{"STATUS_TASK_SUCCEED", 1},
      {"STATUS_TASK_FAILED", 2},
      {"STATUS_TASK_STARTED", 3},
      {"STATUS_TASK_RUNNING", 4},
      {"STATUS_TASK_CANCELED", 5},
      {"STATUS_TASK_BOOT", 6}}},
    {"ScriptStatus",
     {{"STATUS_SCRIPT_RUNSUCCEED", 1},
      {"STATUS_SCRIPT_SENDING", 2},
      {"STATUS_SCRIPT_SENDFAILED", 3},
      {"STATUS_SCRIPT_SENDSUCCEED", 4},
      {"STATUS_SCRIPT_RUNNING", 5},
      {"STATUS_SCRIPT_RUNFAILED", 6},
      {"STATUS_SCRIPT_RUNPAUSED", 7}}},
    {"AppStatus",
     {{"STATUS_APP_INSTALLSUCCEED", 1},
      {"STATUS_APP_SENDING", 2},
      {"STATUS_APP_SENDFAILED", 3},
      {"STATUS_APP_INSTALLING", 4},
      {"STATUS_APP_INSTALLFAILED", 5}}},
    {"IpaStatus",
     {{"STATUS_IPA_UNINSTALLSUCCEED", 1},
      {"STATUS_IPA_UNINSTALLFAILED", 2},
      {"STATUS_IPA_CLEARCACHESUCCEED", 3},
      {"STATUS_IPA_CLEARCACHEFAILED", 4}}},
    {"NetworkStatus",
     {{"STATUS_NETWORK_NOT_REACHABLE", 0}, {"STATUS_NETWORK_VIA_WWAN", 1}, {"STATUS_NETWORK_VIA_WIFI", 2}}},
};

// Looks the schema up in the generated pool under the name agent_schema gives. The lookup returns
// null if no file of that name is registered, which is why the tests assert non-null first.
const FileDescriptor* Schema() {
    return google::protobuf::DescriptorPool::generated_pool()->FindFileByName(agent_schema::kSchemaFileName);
}

// Any label other than required or optional is reported as repeated, which covers the three proto2
// labels.
std::string LabelName(const FieldDescriptor* f) {
    switch (f->label()) {
        case FieldDescriptor::LABEL_REQUIRED:
            return "required";
        case FieldDescriptor::LABEL_OPTIONAL:
            return "optional";
        default:
            return "repeated";
    }
}

// Message and enum fields are written by their short name (Header, not the package-qualified
// name), matching the table. Scalars use protobuf's wire type name, so a fixed32 field reads
// "fixed32" and not "uint32".
std::string TypeName(const FieldDescriptor* f) {
    if (f->type() == FieldDescriptor::TYPE_MESSAGE) return f->message_type()->name();
    if (f->type() == FieldDescriptor::TYPE_ENUM) return f->enum_type()->name();
    return f->type_name();
}

// The pointer returned by registration must be the same one the pool lookup finds, so registering
// puts the file into the generated pool. rfind with position 0 returning 0 means the runtime
// version string starts with "3.21.".
TEST(SchemaMessages, RegisteredUnderItsFileNameInPackageProtobufAsProto2) {
    const FileDescriptor* file = agent_schema::RegisterAgentSchema();
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(file, Schema());
    EXPECT_EQ("mobilemorvik.proto", file->name());
    EXPECT_EQ("protobuf", file->package());
    EXPECT_EQ(FileDescriptor::SYNTAX_PROTO2, file->syntax());
    EXPECT_EQ(0, agent_schema::RuntimeVersion().rfind("3.21.", 0)) << agent_schema::RuntimeVersion();
}

// Messages are compared by index, so the table must follow the schema's declaration order, and the
// count check means no message may be added or removed. Fields are read in declaration order, and
// each one is joined into the same "number:name:label:type" text the table uses.
TEST(SchemaMessages, EveryMessageHasExactlyTheListedFields) {
    const FileDescriptor* file = Schema();
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(static_cast<int>(kMessages.size()), file->message_type_count());
    for (size_t i = 0; i < kMessages.size(); ++i) {
        const Descriptor* d = file->message_type(static_cast<int>(i));
        EXPECT_EQ(kMessages[i].first, d->name());
        std::ostringstream fields;
        for (int f = 0; f < d->field_count(); ++f) {
            const FieldDescriptor* field = d->field(f);
            // A space goes only between fields, so a one-field message such as KeyEvent yields
            // "1:key_code:required:int32" with no trailing space.
            if (f) fields << ' ';
            fields << field->number() << ':' << field->name() << ':' << LabelName(field) << ':'
                   << TypeName(field);
            // Repeated scalars such as MotionEvent.PointerIds must stay unpacked, which means one
            // tag per element on the wire.
            EXPECT_FALSE(field->is_packed()) << d->name() << "." << field->name();
        }
        EXPECT_EQ(kMessages[i].second, fields.str()) << d->name();
    }
    // The contract also fixes Header.version's declared default at 10. Only the descriptor's
    // default is checked here.
    const FieldDescriptor* version = protobuf::Header::descriptor()->FindFieldByName("version");
    ASSERT_TRUE(version->has_default_value());
    EXPECT_EQ(10u, version->default_value_uint32());
}

// The values are found by name, so a renamed value fails on the null check, and a renumbered one
// fails on the number check.
TEST(SchemaMessages, EnumerationValuesAsListed) {
    const FileDescriptor* file = Schema();
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(static_cast<int>(kEnums.size()), file->enum_type_count());
    for (const auto& [name, values] : kEnums) {
        const auto* e = file->FindEnumTypeByName(name);
        ASSERT_NE(nullptr, e) << name;
        EXPECT_EQ(static_cast<int>(values.size()), e->value_count()) << name;
        for (const auto& [valueName, number] : values) {
            const auto* v = e->FindValueByName(valueName);
            ASSERT_NE(nullptr, v) << valueName;
            EXPECT_EQ(number, v->number()) << valueName;
        }
    }
    // Checks that the generated C++ constants carry the same numbers as the descriptor.
    EXPECT_EQ(262, protobuf::T_PICUTRE_REQ);
    EXPECT_EQ(513, protobuf::T_C_REGISTER_REQ);
    EXPECT_EQ(800, protobuf::T_LOAD_FILE_RESP);
}

// Fills every field (repeated ones twice) with values that differ per field.
void Fill(Message* m, int seed) {
    // Each value comes from v = seed + 7 × field number + k, where k is 0, or 1 for a repeated
    // field's second element. For Header at message index 0, field version (number 1) gets v = 7
    // and is set to 0xF0000007. When Header is nested as field 1 of RegSelf_Req (index 1), the
    // submessage is filled with seed 8, so its version becomes 0xF000000F.
    const Descriptor* d = m->GetDescriptor();
    const Reflection* r = m->GetReflection();
    for (int i = 0; i < d->field_count(); ++i) {
        const FieldDescriptor* f = d->field(i);
        const int n = f->is_repeated() ? 2 : 1;
        for (int k = 0; k < n; ++k) {
            const int v = seed + f->number() * 7 + k;
            switch (f->cpp_type()) {
                case FieldDescriptor::CPPTYPE_INT32:
                    // Setting the value negated makes every int32 negative, which protobuf encodes
                    // as a ten-byte varint.
                    f->is_repeated() ? r->AddInt32(m, f, -v) : r->SetInt32(m, f, -v);
                    break;
                case FieldDescriptor::CPPTYPE_INT64:
                    // The int64 value is computed in long long. For v = 7 it is -7000000049, which
                    // needs more than 32 bits.
                    f->is_repeated() ? r->AddInt64(m, f, -v * 1000000007LL)
                                     : r->SetInt64(m, f, -v * 1000000007LL);
                    break;
                case FieldDescriptor::CPPTYPE_UINT32:
                    // Adding 0xF0000000 sets the high bits, so a fixed32 field carries values
                    // above the signed 32-bit range.
                    f->is_repeated() ? r->AddUInt32(m, f, 0xF0000000u + v)
                                     : r->SetUInt32(m, f, 0xF0000000u + v);
                    break;
                case FieldDescriptor::CPPTYPE_FLOAT:
                    // Adding 0.5 to a small integer keeps the float exact, while dividing by 3.0
                    // gives a double with a long binary fraction. Both must come back bit for bit.
                    f->is_repeated() ? r->AddFloat(m, f, v + 0.5f) : r->SetFloat(m, f, v + 0.5f);
                    break;
                case FieldDescriptor::CPPTYPE_DOUBLE:
                    f->is_repeated() ? r->AddDouble(m, f, v / 3.0) : r->SetDouble(m, f, v / 3.0);
                    break;
                case FieldDescriptor::CPPTYPE_BOOL:
                    // v % 2 alternates true and false across neighbouring fields and between the
                    // two repeated elements.
                    f->is_repeated() ? r->AddBool(m, f, v % 2) : r->SetBool(m, f, v % 2);
                    break;
                case FieldDescriptor::CPPTYPE_ENUM: {
                    const auto* e = f->enum_type();
                    // The enum value is picked by index, not by number, so an enumeration whose
                    // numbers start at 1 still gets a declared value. v is always positive here,
                    // so the modulo stays in range.
                    const auto* value = e->value((v) % e->value_count());
                    f->is_repeated() ? r->AddEnum(m, f, value) : r->SetEnum(m, f, value);
                    break;
                }
                case FieldDescriptor::CPPTYPE_STRING: {
                    // The text is two bytes outside ASCII, the number and an embedded NUL byte, so
                    // the round trip must carry every byte, zero included. This branch also serves
                    // bytes fields such as Script_Req.content.
                    const std::string text = "\xD6\xD0" + std::to_string(v) + std::string(1, '\0');
                    f->is_repeated() ? r->AddString(m, f, text) : r->SetString(m, f, text);
                    break;
                }
                case FieldDescriptor::CPPTYPE_MESSAGE:
                    // MutableMessage creates a submessage that was not set, so required message
                    // fields such as header become present. The submessage is filled recursively
                    // with v as its seed.
                    Fill(f->is_repeated() ? r->AddMessage(m, f) : r->MutableMessage(m, f), v);
                    break;
                default:
                    // The schema has no other C++ types, such as uint64, so reaching this branch
                    // means the schema grew a field type this filler does not cover.
                    ADD_FAILURE() << "unexpected type of " << f->full_name();
            }
        }
    }
}

// Each message is built empty from its generated prototype and filled through reflection.
// IsInitialized must hold, which means every required field was set at every depth.
TEST(SchemaMessages, EveryMessageSurvivesSerialiseAndParse) {
    const FileDescriptor* file = Schema();
    ASSERT_NE(nullptr, file);
    auto* factory = google::protobuf::MessageFactory::generated_factory();
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* d = file->message_type(i);
        std::unique_ptr<Message> original(factory->GetPrototype(d)->New());
        Fill(original.get(), i);
        ASSERT_TRUE(original->IsInitialized()) << d->name();
        std::string bytes;
        ASSERT_TRUE(original->SerializeToString(&bytes)) << d->name();
        std::unique_ptr<Message> back(factory->GetPrototype(d)->New());
        ASSERT_TRUE(back->ParseFromString(bytes)) << d->name();
        // The parsed copy must equal the original field by field, and serialising it again must
        // give the same bytes, so the field order on the wire is stable.
        EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*original, *back)) << d->name();
        EXPECT_EQ(bytes, back->SerializeAsString()) << d->name();
    }
}

// For each required top-level field, a fully filled message has only that field cleared. Required
// fields inside submessages stay set, so the cleared field alone decides the outcome.
TEST(SchemaMessages, EachMissingRequiredFieldRefusesTheParse) {
    const FileDescriptor* file = Schema();
    auto* factory = google::protobuf::MessageFactory::generated_factory();
    google::protobuf::LogSilencer quiet;  // every refusal would log a line
    int refused = 0;
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* d = file->message_type(i);
        for (int f = 0; f < d->field_count(); ++f) {
            if (!d->field(f)->is_required()) continue;
            std::unique_ptr<Message> m(factory->GetPrototype(d)->New());
            Fill(m.get(), i);
            m->GetReflection()->ClearField(m.get(), d->field(f));
            // The partial serialiser writes the message without checking required fields. The
            // strict serialiser would refuse this message.
            const std::string bytes = m->SerializePartialAsString();
            std::unique_ptr<Message> back(factory->GetPrototype(d)->New());
            // The strict parse must fail on the missing field, while the partial parse of the same
            // bytes must still succeed. So the refusal comes only from the required check, not
            // from malformed bytes.
            EXPECT_FALSE(back->ParseFromString(bytes)) << d->field(f)->full_name();
            EXPECT_TRUE(back->ParsePartialFromString(bytes)) << d->field(f)->full_name();
            ++refused;
        }
    }
    // Counts the ":required:" entries in the table. Because only top-level required fields were
    // cleared above, this count must equal the number of refusals, which ties the check to the
    // written contract.
    int listed = 0;
    for (const auto& message : kMessages) {
        for (size_t at = message.second.find(":required:"); at != std::string::npos;
             at = message.second.find(":required:", at + 1))
            ++listed;
    }
    EXPECT_EQ(listed, refused);
    // A message whose fields are all repeated has nothing to miss.
    protobuf::TouchEvent empty;
    // Empty input yields a TouchEvent with no points, and the strict parse accepts it.
    EXPECT_TRUE(empty.ParseFromString(std::string()));
}

}  // namespace

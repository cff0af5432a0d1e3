// Wire bytes of a few messages compared with encodings worked out by hand from the protobuf wire
// format: a tag is (field number << 3) | wire type (0 varint, 1 64-bit, 2 length-delimited,
// 5 32-bit); fixed32 and float are four little-endian bytes; proto2 repeated scalars are not packed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mobilemorvik.pb.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

// Header {version 10, sequence 1, status 0}: three fixed32 fields, tags 0x0D, 0x15, 0x1D.
const std::string kHeaderBytes = Bytes({0x0D, 0x0A, 0, 0, 0, 0x15, 0x01, 0, 0, 0, 0x1D, 0, 0, 0, 0});

protobuf::Header MakeHeader(unsigned sequence) {
    protobuf::Header header;
    header.set_version(header.version());  // the default, written out: the field is required
    header.set_sequence(sequence);
    header.set_status(0);
    return header;
}

TEST(SchemaWire, HeaderDefaultVersionIsTenAndFieldsAreFixed32) {
    protobuf::Header fresh;
    EXPECT_FALSE(fresh.has_version());
    EXPECT_EQ(10u, fresh.version());
    EXPECT_EQ(Hex(kHeaderBytes), Hex(MakeHeader(1).SerializeAsString()));

    protobuf::Header back;
    ASSERT_TRUE(back.ParseFromString(
        Bytes({0x0D, 0x78, 0x56, 0x34, 0x12, 0x15, 0xFF, 0xFF, 0xFF, 0xFF, 0x1D, 2, 0, 0, 0})));
    EXPECT_EQ(0x12345678u, back.version());
    EXPECT_EQ(0xFFFFFFFFu, back.sequence());
    EXPECT_EQ(2u, back.status());
}

TEST(SchemaWire, ReportScriptNestsTheHeaderThenNameThenEnumVarint) {
    protobuf::CReportScript_Req report;
    *report.mutable_header() = MakeHeader(1);
    report.set_name("ab");
    report.set_status(protobuf::STATUS_SCRIPT_RUNNING);
    // field 1 length-delimited (0x0A, 15 bytes), field 2 string (0x12, 2, 'a', 'b'), field 3 varint 5.
    const std::string expected = Bytes({0x0A, 15}) + kHeaderBytes + Bytes({0x12, 2, 'a', 'b', 0x18, 5});
    EXPECT_EQ(Hex(expected), Hex(report.SerializeAsString()));
}

TEST(SchemaWire, TouchPointFloatsAreLittleEndian) {
    protobuf::TouchPoint point;
    point.set_id(1);
    point.set_x(0.5f);   // 0x3F000000
    point.set_y(0.25f);  // 0x3E800000
    point.set_action(protobuf::ACTION_DOWN);
    const std::string expected = Bytes({0x08, 0x01, 0x15, 0, 0, 0, 0x3F, 0x1D, 0, 0, 0x80, 0x3E, 0x20, 0x02});
    EXPECT_EQ(Hex(expected), Hex(point.SerializeAsString()));
}

TEST(SchemaWire, RepeatedScalarsAreNotPackedAndNegativeInt32TakesTenBytes) {
    protobuf::MotionEvent event;
    event.set_action(2);
    event.set_downtime(0);
    event.set_eventtime(300);
    event.set_metastate(-1);
    event.set_xprecision(1.0f);  // 0x3F800000
    event.set_yprecision(1.0f);
    event.set_deviceid(0);
    event.set_edgeflag(0);
    event.set_source(0);
    event.set_flags(0);
    event.add_pointerids(1);
    event.add_pointerids(300);                                                     // varint AC 02
    const std::string expected = Bytes({0x08, 2,    0x10, 0,    0x18, 0xAC, 0x02,  //
                                        0x20, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01,  //
                                        0x2D, 0,    0,    0x80, 0x3F, 0x35, 0,    0,    0x80, 0x3F,        //
                                        0x38, 0,    0x40, 0,    0x48, 0,    0x50, 0,                       //
                                        0x58, 0x01, 0x58, 0xAC, 0x02});
    EXPECT_EQ(Hex(expected), Hex(event.SerializeAsString()));

    // A packed form of the same field (one length-delimited record) is read as well.
    protobuf::MotionEvent packed;
    const std::string packedBytes =
        expected.substr(0, expected.size() - 5) + Bytes({0x5A, 3, 0x01, 0xAC, 0x02});
    ASSERT_TRUE(packed.ParseFromString(packedBytes));
    ASSERT_EQ(2, packed.pointerids_size());
    EXPECT_EQ(300, packed.pointerids(1));
}

TEST(SchemaWire, RegisterSkipsFieldEightAndKeepsTheListedNumbers) {
    protobuf::CRegister_Req reg;
    *reg.mutable_header() = MakeHeader(1);
    reg.set_ip("i");
    reg.set_platform("p");
    reg.set_device_name("n");
    reg.set_device_id("d");
    reg.set_live_url("l");
    reg.set_morvik_version("v");
    reg.set_lock_status(true);
    reg.set_inuse(false);
    reg.set_server("s");
    reg.set_screen_size("z");
    const std::string expected =
        Bytes({0x0A, 15}) + kHeaderBytes +
        Bytes({0x12, 1,    'i', 0x1A, 1,    'p', 0x22, 1, 'n',  0x2A, 1,   'd',  0x32, 1,
               'l',  0x3A, 1,   'v',  0x48, 1,   0x50, 0, 0x5A, 1,    's', 0x6A, 1,    'z'});
    EXPECT_EQ(Hex(expected), Hex(reg.SerializeAsString()));
}

TEST(SchemaWire, RepeatedEnumAndStringsOneRecordEach) {
    protobuf::CReportIpa_Req ipa;
    *ipa.mutable_header() = MakeHeader(1);
    ipa.add_identifier("x");
    ipa.add_identifier("");
    ipa.add_status(protobuf::STATUS_IPA_UNINSTALLFAILED);
    ipa.add_status(protobuf::STATUS_IPA_CLEARCACHEFAILED);
    const std::string expected =
        Bytes({0x0A, 15}) + kHeaderBytes + Bytes({0x12, 1, 'x', 0x12, 0, 0x18, 2, 0x18, 4});
    EXPECT_EQ(Hex(expected), Hex(ipa.SerializeAsString()));
}

TEST(SchemaWire, ScriptRequestCarriesBytesContentAsIs) {
    protobuf::Script_Req req;
    *req.mutable_header() = MakeHeader(1);
    req.set_command(protobuf::COMMAND_SCRIPT_LOAD);
    req.set_name("n");
    req.set_url("u");
    req.set_option(protobuf::OPTION_SCRIPT_WITH_UI);
    req.set_md5("m");
    req.set_content(std::string("\0\xFF", 2));
    const std::string expected =
        Bytes({0x0A, 15}) + kHeaderBytes +
        Bytes({0x10, 1, 0x1A, 1, 'n', 0x22, 1, 'u', 0x28, 1, 0x32, 1, 'm', 0x3A, 2, 0, 0xFF});
    EXPECT_EQ(Hex(expected), Hex(req.SerializeAsString()));
}

TEST(SchemaWire, MissingRequiredFieldsRefuseTheParse) {
    // CReportScript_Req with header and name but no status.
    const std::string noStatus = Bytes({0x0A, 15}) + kHeaderBytes + Bytes({0x12, 2, 'a', 'b'});
    protobuf::CReportScript_Req report;
    EXPECT_FALSE(report.ParseFromString(noStatus));
    EXPECT_TRUE(report.ParsePartialFromString(noStatus));
    // A header without its status inside an otherwise complete message.
    const std::string shortHeader =
        Bytes({0x0A, 10, 0x0D, 0x0A, 0, 0, 0, 0x15, 1, 0, 0, 0, 0x12, 2, 'a', 'b', 0x18, 5});
    EXPECT_FALSE(report.ParseFromString(shortHeader));
    // A status the schema does not know is kept aside as an unknown field: the required status
    // is then missing.
    EXPECT_FALSE(
        report.ParseFromString(Bytes({0x0A, 15}) + kHeaderBytes + Bytes({0x12, 2, 'a', 'b', 0x18, 99})));
    // Cut in the middle of the name.
    EXPECT_FALSE(report.ParseFromString((Bytes({0x0A, 15}) + kHeaderBytes + Bytes({0x12, 5, 'a'}))));
}

}  // namespace

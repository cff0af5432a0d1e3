// The script services' wire texts: exact URLs and bodies per endpoint, answer decoding with
// case-insensitive members and broken answers, the address file, and the requests as the local
// server receives them.
#include "scripts/enterprise_cipher.h"
#include "scripts/http.h"
#include "scripts/service_answers.h"
#include "scripts/service_config.h"
#include "scripts/service_requests.h"
#include "http_test_support.h"

namespace {

// This base address is never contacted. It only prefixes the URLs the builders return, so their
// output can be compared as text.
const std::string kBase = "http://svc.example:8080";
// 中文脚本 and 手机号 13800 in GBK and UTF-8 (bytes from iconv).
const std::string kScriptGbk = "\xD6\xD0\xCE\xC4\xBD\xC5\xB1\xBE";
// Each pair holds one text in both encodings. Requests must carry the UTF-8 form, and answers read
// from the service must come back in the GBK form.
const std::string kScriptUtf8 = "\xE4\xB8\xAD\xE6\x96\x87\xE8\x84\x9A\xE6\x9C\xAC";
const std::string kPhoneGbk = "\xCA\xD6\xBB\xFA\xBA\xC5\x20\x31\x33\x38\x30\x30";
const std::string kPhoneUtf8 = "\xE6\x89\x8B\xE6\x9C\xBA\xE5\x8F\xB7\x20\x31\x33\x38\x30\x30";

// Request JSON is compact, keeps members in the order shown, and escapes quotes and backslashes.
// An ids list passes through as one text, unsplit.
TEST(ServiceRequests, RequestObjectsAreCompactJsonInMemberOrder) {
    EXPECT_EQ(ScriptInfoRequestJson("1024"), "{\"ScriptId\":\"1024\"}");
    // The id a"b\c comes out as a\"b\\c inside the member.
    EXPECT_EQ(ScriptInfoRequestJson("a\"b\\c"), "{\"ScriptId\":\"a\\\"b\\\\c\"}");
    EXPECT_EQ(RecommendScriptVersionRequestJson("1,2,3"), "{\"ids\":\"1,2,3\"}");
    EXPECT_EQ(ShareScriptVersionRequestJson("7,8"), "{\"scriptids\":\"7,8\"}");
    EXPECT_EQ(SetRecommendScriptCountRequestJson("5"), "{\"id\":\"5\",\"type\":\"1\"}");
    // The phone is given in GBK and must come out as UTF-8 bytes.
    EXPECT_EQ(SetShareScriptCountRequestJson("9", kPhoneGbk),
              "{\"scriptid\":\"9\",\"phone\":\"" + kPhoneUtf8 + "\"}");
    // In this test process CurrentAccount() returns an empty text, so the phone member is "".
    EXPECT_EQ(SetShareScriptCountRequestJson("9", CurrentAccount()), "{\"scriptid\":\"9\",\"phone\":\"\"}");
    EXPECT_EQ(CurrentAccount(), "");
}

// The data text of a request under the process's key (the cipher has tests of its own).
std::string Enciphered(const std::string& utf8Json) {
    // Using the same key as the builders lets the expected texts be built without knowing the
    // cipher's output; only agreement between the two sides is checked.
    return EncipherEnterpriseText(ServiceSettingsOfProgram().enterpriseCipherKey, utf8Json);
}

// Each case pairs a builder's output with the exact text expected. The public endpoint takes
// "Data=" and the raw JSON, while enterprise endpoints take "data=" and the enciphered JSON. The
// share counter's URL has no query because its data goes in the POST body, and the time request
// carries no data at all.
TEST(ServiceRequests, UrlsAndBodiesPerEndpoint) {
    struct Case {
        std::string built;
        std::string expected;
    };
    const Case cases[] = {
        // Public service: the UTF-8 JSON appended as it stands.
        {ScriptInfoUrl(kBase, "1024"), kBase + "/api/GetScriptInfo?Data={\"ScriptId\":\"1024\"}"},
        {ScriptInfoUrl(kBase, kScriptGbk),
         kBase + "/api/GetScriptInfo?Data={\"ScriptId\":\"" + kScriptUtf8 + "\"}"},
        // Enterprise service: the enciphered data follows "data=" (its text form needs no escaping).
        {RecommendScriptVersionUrl(kBase, "1,2,3"),
         kBase + "/api/DES_GetRecommendScriptVersion?data=" + Enciphered("{\"ids\":\"1,2,3\"}")},
        {ShareScriptVersionUrl(kBase, "7,8"),
         kBase + "/api/DES_GetShareScriptVersion?data=" + Enciphered("{\"scriptids\":\"7,8\"}")},
        {SetRecommendScriptCountUrl(kBase, "5"),
         kBase + "/api/DES_SetRecommendScriptCount?data=" + Enciphered("{\"id\":\"5\",\"type\":\"1\"}")},
        {SetShareScriptCountUrl(kBase), kBase + "/api/DES_SetShareScriptCount"},
        {SetShareScriptCountBody("9", kPhoneGbk), Enciphered("{\"scriptid\":\"9\",\"phone\":\"" + kPhoneUtf8 + "\"}")},
        {GetDateTimeUrl(kBase), kBase + "/api/DES_GetDateTime"},
        {EnterpriseData("{\"ids\":\"1\"}"), Enciphered("{\"ids\":\"1\"}")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.built, c.expected);
}

// Member names match whatever their case: "data" finds the envelope, and "ID", "scriptname" and
// "VERSION" find the fields. In Resolutions only text entries count, so 5 and null are dropped and
// the order of the rest is kept.
TEST(ServiceAnswers, ScriptInfoMembersAreFoundWithoutCase) {
    const std::string answer = "{\"data\":{\"ID\":\"42\",\"scriptname\":\"" + kScriptUtf8 +
                               "\",\"VERSION\":\"1.2\",\"introduce\":\"" + kPhoneUtf8 +
                               "\",\"ScriptSize\":\"2048\",\"date\":\"2024-05-01\","
                               "\"downloadurl\":\"http://d.example/42.kzsp\","
                               "\"Resolutions\":[\"720*1280\",5,null,\"1080*1920\"]}}";
    const JsonPtr parsed = DecodePublicAnswer(answer);
    ASSERT_TRUE(parsed);
    const ServiceScriptInfo info = ReadScriptInfo(parsed.get());
    EXPECT_TRUE(info.known);
    EXPECT_EQ(info.id, "42");
    EXPECT_EQ(info.scriptName, kScriptGbk);  // converted to the system code page
    EXPECT_EQ(info.version, "1.2");
    EXPECT_EQ(info.introduce, kPhoneGbk);
    EXPECT_EQ(info.scriptSize, "2048");
    EXPECT_EQ(info.date, "2024-05-01");
    EXPECT_EQ(info.downloadUrl, "http://d.example/42.kzsp");
    EXPECT_EQ(info.resolutions, (std::vector<std::string>{"720*1280", "1080*1920"}));
}

TEST(ServiceAnswers, UnknownOrBrokenScriptInfoReadsAsUnknown) {
    // Every answer here must read as unknown with empty fields: no text, HTML, cut JSON, values
    // that are not objects, a "Data" that is missing, null, a text or empty, a numeric id, text
    // after the value, nesting too deep, a zero byte followed by more, and bytes before the value.
    // The zero-byte case passes its length, 22, because a literal alone would end at the zero: 19
    // bytes of JSON, the zero, then "{}".
    const std::string answers[] = {
        "",
        "<html>error</html>",
        "{",
        "{\"Data\":",
        "null",
        "[]",
        "{}",
        "{\"Data\":null}",
        "{\"Data\":\"text\"}",
        "{\"Data\":{}}",
        "{\"Data\":{\"Id\":42}}",  // the id must be a text
        "{\"Data\":{\"Id\":\"1\"}} trailing",
        std::string(5000, '[') + std::string(5000, ']'),   // nesting deeper than the parser allows
        std::string("{\"Data\":{\"Id\":\"1\"}}\0{}", 22),  // a zero byte and more after the value
        "\xFF\xFE{\"Data\":{\"Id\":\"1\"}}",
    };
    for (const std::string& answer : answers) {
        const JsonPtr parsed = DecodePublicAnswer(answer);
        const ServiceScriptInfo info = ReadScriptInfo(parsed.get());
        // Only the first 40 bytes go into a failure message, which keeps the 10000-byte nesting
        // case readable.
        EXPECT_FALSE(info.known) << answer.substr(0, 40);
        EXPECT_EQ(info.id, "");
        EXPECT_TRUE(info.resolutions.empty());
    }
}

// Decoding an enterprise answer stops at the first step that fails. The state is NotJson when the
// outer text does not parse, NoDataText when "Data" is missing or is not a text, and InnerNotJson
// when that text does not decipher to JSON.
TEST(ServiceAnswers, EnterpriseEnvelopeStates) {
    struct Case {
        std::string answer;
        EnterpriseAnswerState state;
    };
    const Case cases[] = {
        {"", EnterpriseAnswerState::NotJson},
        {"not json", EnterpriseAnswerState::NotJson},
        {"{}", EnterpriseAnswerState::NoDataText},
        {"{\"Data\":5}", EnterpriseAnswerState::NoDataText},
        {"{\"Data\":{\"Code\":1}}", EnterpriseAnswerState::NoDataText},
        // Texts that are not the cipher's hexadecimal form read as empty, which does not parse.
        {"{\"data\":\"U2FsdGVkX1+abc\"}", EnterpriseAnswerState::InnerNotJson},
        {"{\"Data\":\"{\\\"Code\\\":0}\"}", EnterpriseAnswerState::InnerNotJson},
    };
    for (const Case& c : cases) {
        const EnterpriseAnswer decoded = DecodeEnterpriseAnswer(c.answer);
        EXPECT_EQ(decoded.state, c.state) << c.answer;
        // inner is set only for Decoded, which none of these cases reaches, so each must come back
        // without an inner object.
        EXPECT_EQ(static_cast<bool>(decoded.inner), c.state == EnterpriseAnswerState::Decoded) << c.answer;
    }
}

// The plaintext stands for what deciphering yields. Members match without case ("code", "COUNT",
// and "scriptid" beside "ScriptId"), the 7 in the data array is skipped, and names are converted
// to the system code page.
TEST(ServiceAnswers, ShareVersionsFromADecipheredPlaintext) {
    const std::string plaintext =
        "{\"code\":1,\"COUNT\":\"2\",\"data\":[{\"scriptid\":\"11\",\"ScriptName\":\"" + kScriptUtf8 +
        "\",\"ScriptIntroduce\":\"intro\",\"author\":\"me\",\"ScriptVersion\":\"3.1\","
        "\"ScriptResolution\":\"720*1280\",\"PlatformType\":\"2\",\"DownLoadUrl\":\"http://d/11\","
        "\"ScriptSize\":\"99\",\"LastUpdateDate\":\"2024-01-02\",\"DownloadCount\":\"17\","
        "\"Phones\":\"a,b\",\"IsDel\":\"1\"},7,{\"ScriptId\":\"12\"}]}";
    const JsonPtr inner = DecodeEnterprisePlaintext(plaintext);
    ASSERT_TRUE(inner);
    const ShareVersionAnswer answer = ReadShareVersions(inner.get());
    EXPECT_TRUE(answer.hasCode);
    EXPECT_EQ(answer.code, 1);
    EXPECT_TRUE(answer.hasCount);
    EXPECT_EQ(answer.count, "2");
    EXPECT_TRUE(answer.hasData);
    ASSERT_EQ(answer.records.size(), 2u);  // the number between the objects is no record
    const ShareScriptRecord& first = answer.records[0];
    EXPECT_EQ(first.scriptId, "11");
    EXPECT_EQ(first.scriptName, kScriptGbk);
    EXPECT_EQ(first.scriptIntroduce, "intro");
    EXPECT_EQ(first.author, "me");
    EXPECT_EQ(first.scriptVersion, "3.1");
    EXPECT_EQ(first.scriptResolution, "720*1280");
    EXPECT_EQ(first.platformType, "2");
    EXPECT_EQ(first.downLoadUrl, "http://d/11");
    EXPECT_EQ(first.scriptSize, "99");
    EXPECT_EQ(first.lastUpdateDate, "2024-01-02");
    EXPECT_EQ(first.downloadCount, "17");
    EXPECT_EQ(first.phones, "a,b");
    EXPECT_EQ(first.isDel, "1");
    // The second record carries only its id, so every member it lacks reads as "".
    EXPECT_EQ(answer.records[1].scriptId, "12");
    EXPECT_EQ(answer.records[1].scriptName, "");
}

// Each flag is set only when its member exists with the expected kind: Code a number, Count a
// text, Data an array. The second case has all three in the wrong kind, so all stay false. Records
// stay empty in every case, the empty Data array included.
TEST(ServiceAnswers, ShareVersionsWithoutTheirMembers) {
    struct Case {
        std::string plaintext;
        bool hasCode, hasCount, hasData;
    };
    const Case cases[] = {
        {"{}", false, false, false},
        {"{\"Code\":\"1\",\"Count\":2,\"Data\":{}}", false, false, false},  // wrong kinds
        {"{\"Code\":0}", true, false, false},
        {"{\"Code\":1,\"Count\":\"0\",\"Data\":[]}", true, true, true},
    };
    for (const Case& c : cases) {
        const JsonPtr inner = DecodeEnterprisePlaintext(c.plaintext);
        ASSERT_TRUE(inner) << c.plaintext;
        const ShareVersionAnswer answer = ReadShareVersions(inner.get());
        EXPECT_EQ(answer.hasCode, c.hasCode) << c.plaintext;
        EXPECT_EQ(answer.hasCount, c.hasCount) << c.plaintext;
        EXPECT_EQ(answer.hasData, c.hasData) << c.plaintext;
        EXPECT_TRUE(answer.records.empty());
    }
    // A null object reads as an answer with no members.
    EXPECT_FALSE(ReadShareVersions(nullptr).hasCode);
}

// The versions come from the inner object's "Data" array. "id", "downloadurl" and "SCRIPTVERSION"
// match without case, the text "x" between the objects is skipped, and an object with only "Id" is
// still kept.
TEST(ServiceAnswers, RecommendVersionsAndDateTime) {
    const JsonPtr inner = DecodeEnterprisePlaintext(
        "{\"Data\":[{\"id\":\"3\",\"downloadurl\":\"http://d/"
        "3\",\"SCRIPTVERSION\":\"2.0\"},\"x\",{\"Id\":\"4\"}]}");
    ASSERT_TRUE(inner);
    const std::vector<RecommendVersion> versions = ReadRecommendVersions(inner.get());
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].id, "3");
    EXPECT_EQ(versions[0].downloadUrl, "http://d/3");
    EXPECT_EQ(versions[0].scriptVersion, "2.0");
    EXPECT_EQ(versions[1].id, "4");
    EXPECT_TRUE(ReadRecommendVersions(nullptr).empty());

    // The time is the deciphered "Data" text: empty for texts that do not decipher, and for
    // broken answers.
    EXPECT_EQ(ReadDateTime("{\"Data\":\"" + Enciphered("2026-12-13 05:38:07") + "\"}"), "2026-12-13 05:38:07");
    // A text not in the cipher's hexadecimal form reads as empty, as in the envelope test. A
    // non-JSON answer and a number in "Data" read as empty as well.
    EXPECT_EQ(ReadDateTime("{\"Data\":\"ZW5jaXBoZXJlZA==\"}"), "");
    EXPECT_EQ(ReadDateTime("garbage"), "");
    EXPECT_EQ(ReadDateTime("{\"Data\":12}"), "");
}

// Each test gets a settings path in the current directory and deletes that file before and after.
// A test therefore starts with no file unless it writes one.
class ServiceConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, folder);
        path_ = std::string(folder) + "\\service-test.ini";
        // The result is ignored, since usually there is no file to delete.
        DeleteFileA(path_.c_str());
    }
    void TearDown() override { DeleteFileA(path_.c_str()); }
    std::string path_;
};

TEST_F(ServiceConfigTest, MissingFileGivesTheDefaults) {
    const ServiceAddresses addresses = ReadServiceAddresses(path_);
    EXPECT_EQ(addresses.publicScriptService, kDefaultPublicScriptService);
    EXPECT_EQ(addresses.enterpriseService, kDefaultEnterpriseService);
}

// Trailing slashes and spaces go, so "//  " leaves nothing behind the host. The builders'
// "/api/..." then joins without a doubled slash, as the last check shows.
TEST_F(ServiceConfigTest, ConfiguredAddressesLoseTrailingSlashes) {
    http_test::WriteFileBytes(path_,
                              "[Service]\r\nPublicScriptService=http://127.0.0.1:8080/\r\n"
                              "EnterpriseService=https://ent.example.com//  \r\n");
    const ServiceAddresses addresses = ReadServiceAddresses(path_);
    EXPECT_EQ(addresses.publicScriptService, "http://127.0.0.1:8080");
    EXPECT_EQ(addresses.enterpriseService, "https://ent.example.com");
    EXPECT_EQ(ScriptInfoUrl(addresses.publicScriptService, "1"),
              "http://127.0.0.1:8080/api/GetScriptInfo?Data={\"ScriptId\":\"1\"}");
}

// An empty value counts as missing and gives the default; the other key is read on its own.
TEST_F(ServiceConfigTest, EmptyKeyFallsBackToItsDefault) {
    http_test::WriteFileBytes(path_,
                              "[Service]\r\nPublicScriptService=\r\nEnterpriseService=http://e.example\r\n");
    const ServiceAddresses addresses = ReadServiceAddresses(path_);
    EXPECT_EQ(addresses.publicScriptService, kDefaultPublicScriptService);
    EXPECT_EQ(addresses.enterpriseService, "http://e.example");
}

TEST(ServiceConfig, ProgramDirIsTheFolderOfTheRunningProgram) {
    const std::string dir = ProgramDirForServices();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '\\');
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    // rfind(dir, 0) == 0 means the program's path starts with dir. No further backslash after it
    // means dir is the program's own folder, not a parent of it.
    EXPECT_EQ(std::string(path).rfind(dir, 0), 0u);
    EXPECT_EQ(std::string(path).find('\\', dir.size()), std::string::npos);
}

// ---- On the wire ------------------------------------------------------------------------------

std::string FirstLine(const std::string& text) {
    // Returns the echoed text up to its first '\n', or the whole text when there is none.
    return text.substr(0, text.find('\n'));
}

// The local test server answers with the request it received, so the first line of each answer
// shows the method and target as sent.
TEST(ServiceOnTheWire, RequestsArriveAsBuilt) {
    REQUIRE_TEST_SERVER();
    const std::string base = http_test::ServerUrl("");
    std::string answer;
    unsigned code = 0;
    // The server echoes the request line's raw bytes: the UTF-8 JSON arrives unencoded.
    ASSERT_TRUE(CHttp::GetInstance().HttpGet(ScriptInfoUrl(base, kScriptGbk), answer, code, "", 30000, ""));
    // The GBK name was converted to UTF-8 and placed in the query without percent-encoding.
    EXPECT_EQ(FirstLine(answer), "GET /api/GetScriptInfo?Data={\"ScriptId\":\"" + kScriptUtf8 + "\"}");

    ASSERT_TRUE(
        CHttp::GetInstance().HttpGet(ShareScriptVersionUrl(base, "7,8"), answer, code, "", 30000, ""));
    // The enciphered data goes into the query unchanged.
    EXPECT_EQ(FirstLine(answer), "GET /api/DES_GetShareScriptVersion?data=" + Enciphered("{\"scriptids\":\"7,8\"}"));

    const std::string body = SetShareScriptCountBody("9", CurrentAccount());
    ASSERT_TRUE(CHttp::GetInstance().HttpPost(SetShareScriptCountUrl(base), answer, body, code, "", 30000));
    EXPECT_EQ(FirstLine(answer), "POST /api/DES_SetShareScriptCount");
    // The body is the enciphered JSON with an empty phone, since CurrentAccount() is empty here.
    EXPECT_EQ(body, Enciphered("{\"scriptid\":\"9\",\"phone\":\"\"}"));
    // The newlines on both sides stop a longer header name or a longer number from matching. The
    // length must equal the body's size.
    EXPECT_NE(answer.find("\nContent-Length: " + std::to_string(body.size()) + "\n"), std::string::npos) << answer;
}

// The server's /json-utf8 answer is UTF-8 JSON; read through the public decoder, it must give a
// known script with its text members converted.
TEST(ServiceOnTheWire, Utf8AnswerDecodesToSystemCodePageText) {
    REQUIRE_TEST_SERVER();
    std::string answer;
    unsigned code = 0;
    ASSERT_TRUE(
        CHttp::GetInstance().HttpGet(http_test::ServerUrl("/json-utf8"), answer, code, "", 30000, ""));
    const JsonPtr parsed = DecodePublicAnswer(answer);
    const ServiceScriptInfo info = ReadScriptInfo(parsed.get());
    EXPECT_TRUE(info.known);
    EXPECT_EQ(info.id, "42");
    EXPECT_EQ(info.scriptName, "中文脚本");
    EXPECT_EQ(info.resolutions, (std::vector<std::string>{"720*1280"}));
}

}  // namespace

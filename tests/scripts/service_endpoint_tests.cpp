// Every endpoint of the HTTP client against the stand-in script service, beyond those the update
// checks use: the download counters (GET and POST), the service time, package downloads with
// resume, a service with another cipher key, and the stand-in's fault switches themselves.
#include <windows.h>

#include "scripts/http.h"
#include "scripts/script_manager.h"
#include "scripts/service_answers.h"
#include "scripts/service_requests.h"
#include "update_check_support.h"

namespace {

using namespace update_test;

// Turns each request that Service().Requests() returns into one "method endpoint data" line, in
// that order, so a test can compare the whole exchange with a single EXPECT_EQ. For package
// downloads the data part is the file name, as the list in PackagesDownloadWholeAndResumed shows.
std::vector<std::string> Noted() {
    std::vector<std::string> lines;
    for (const auto& request : Service().Requests())
        lines.push_back(request.method + " " + request.endpoint + " " + request.data);
    return lines;
}

// Byte i of the test package is i * 7 % 256.
std::string PackageBytes(size_t size) {
    std::string bytes(size, '\0');
    // 7 and 256 share no factor, so the pattern repeats only every 256 bytes and a resume from the
    // wrong offset shows up as wrong content. Byte 37, for example, is 259 % 256 = 3. The
    // 123457-byte prefix used below ends 65 into a period, since 123457 % 256 is 65.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 256);
    return bytes;
}

// Before each test the service is reset and its fixtures get a fixed service time and one
// recommended script, id 201 at "1.1", whose address uses the {base} placeholder. AimAtService
// then points the program's settings at the service, and a fresh folder is made.
class ServiceEndpointTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A port of 0 stops the test in SetUp, before any request is sent.
        ASSERT_NE(Service().port(), 0);
        ASSERT_TRUE(Service().Reset());
        WriteFixtures(R"({"datetime": "2026-12-13 05:38:07",
                          "recommend": [{"Id": "201", "ScriptVersion": "1.1", "DownLoadUrl": "{base}/packages/201.kzsp"}]})");
        AimAtService();
        // The folder name carries the running test's name, so no two tests write into the same
        // folder.
        folder_ = FreshFolder("endpoint-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }
    // Every test here shares the one CHttp instance.
    CHttp& http() { return CHttp::GetInstance(); }
    std::string folder_;
};

TEST_F(ServiceEndpointTest, DownloadCountersArriveDeciphered) {
    const std::string base = Service().Base();
    std::string answer;
    unsigned code = 0;
    // The counter GET carries its data enciphered in the URL. The answer is an envelope whose
    // "Data" text must decipher to an object with Code 1.
    ASSERT_TRUE(http().HttpGet(SetRecommendScriptCountUrl(base, "201"), answer, code, "", 30000, ""));
    EnterpriseAnswer decoded = DecodeEnterpriseAnswer(answer);
    ASSERT_EQ(decoded.state, EnterpriseAnswerState::Decoded) << answer;
    EXPECT_EQ(JsonMember(decoded.inner.get(), "Code")->valueint, 1);

    // 手机号 in GBK: the POST body carries it as UTF-8 inside the enciphered JSON.
    ASSERT_TRUE(http().HttpPost(SetShareScriptCountUrl(base), answer,
                                SetShareScriptCountBody("301", "\xCA\xD6\xBB\xFA\xBA\xC5"), code, "", 30000));
    EXPECT_EQ(code, 200u);
    decoded = DecodeEnterpriseAnswer(answer);
    EXPECT_EQ(decoded.state, EnterpriseAnswerState::Decoded) << answer;

    // The service records each request's data after deciphering it, so these lines show the
    // plaintext JSON the client enciphered. The recommend counter sends type "1" beside the id,
    // and the phone arrives as UTF-8 although it was passed in GBK.
    EXPECT_EQ(Noted(), (std::vector<std::string>{
                           "GET DES_SetRecommendScriptCount {\"id\":\"201\",\"type\":\"1\"}",
                           "POST DES_SetShareScriptCount {\"scriptid\":\"301\",\"phone\":\"\xE6\x89\x8B\xE6\x9C\xBA\xE5\x8F\xB7\"}"}));
}

TEST_F(ServiceEndpointTest, ServiceTimeIsTheDecipheredText) {
    std::string answer;
    unsigned code = 0;
    ASSERT_TRUE(http().HttpGet(GetDateTimeUrl(Service().Base()), answer, code, "", 30000, ""));
    EXPECT_EQ(ReadDateTime(answer), "2026-12-13 05:38:07");
    // Without a fixed time the service tells its clock's: "YYYY-MM-DD hh:mm:ss".
    WriteFixtures("{}");
    ASSERT_TRUE(http().HttpGet(GetDateTimeUrl(Service().Base()), answer, code, "", 30000, ""));
    const std::string now = ReadDateTime(answer);
    ASSERT_EQ(now.size(), 19u) << now;
    for (size_t i = 0; i < now.size(); ++i) {
        // Positions 4 and 7 must be dashes, 10 the space, and 13 and 16 colons. '0' only marks
        // "any digit", so position 0 accepts '0' to '9'.
        const char expected = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
        if (expected == '0')
            EXPECT_TRUE(now[i] >= '0' && now[i] <= '9') << now;
        else
            EXPECT_EQ(now[i], expected) << now;
    }
}

TEST_F(ServiceEndpointTest, PackagesDownloadWholeAndResumed) {
    const std::string bytes = PackageBytes(300000);
    WritePackageFixture("p.kzsp", bytes);
    const std::string url = Service().Base() + "/packages/p.kzsp";
    unsigned code = 0;

    const std::string whole = folder_ + "whole.kzsp";
    ASSERT_TRUE(http().DownloadFile(url, whole, code, "", 30000, 0)) << code;
    EXPECT_EQ(ReadFile(whole), bytes);

    // A partial file is completed from its size on.
    const std::string partial = folder_ + "partial.kzsp";
    WriteFile(partial, bytes.substr(0, 123457));
    // The offset passed equals the partial file's size, 123457. The remaining 176543 bytes must be
    // added so that the file ends up equal to the full package.
    ASSERT_TRUE(http().DownloadFile(url, partial, code, "", 30000, 123457)) << code;
    EXPECT_EQ(ReadFile(partial), bytes);

    EXPECT_FALSE(http().DownloadFile(Service().Base() + "/packages/none.kzsp", folder_ + "none", code, "", 30000, 0));
    EXPECT_EQ(code, 404u);
    // %5C is the encoded backslash. The service records the name decoded, and the client must
    // still get false and 404.
    EXPECT_FALSE(http().DownloadFile(Service().Base() + "/packages/..%5Cservice.json", folder_ + "up", code, "", 30000, 0));
    EXPECT_EQ(code, 404u);
    // The final 1 limits the fault to one request, which FaultSwitches also relies on. Here the
    // fault is aimed at the packages route rather than an API endpoint.
    ASSERT_TRUE(Service().SetFault("packages", "status", "503", 0, 1));
    EXPECT_FALSE(http().DownloadFile(url, folder_ + "refused", code, "", 30000, 0));
    EXPECT_EQ(code, 503u);
    // Five GETs are recorded: the whole download, the resumed one, the two missing names and the
    // refused one. A refused request is noted too.
    EXPECT_EQ(Noted(), (std::vector<std::string>{"GET packages p.kzsp", "GET packages p.kzsp", "GET packages none.kzsp",
                                                 "GET packages ..\\service.json", "GET packages p.kzsp"}));
}

TEST_F(ServiceEndpointTest, AServiceWithAnotherKeyUnderstandsNothing) {
    // The second service reads its fixtures from its own folder. They hold the same script 201 at
    // "1.1" but no service time.
    const std::string fixtures = FreshFolder("other-key-service");
    WriteFile(fixtures + "service.json",
              R"({"recommend": [{"Id": "201", "ScriptVersion": "1.1", "DownLoadUrl": "{base}/packages/201.kzsp"}]})");
    ScriptServiceProcess other;
    // This service deciphers with "another key"; the program keeps its own key until the settings
    // change below.
    ASSERT_TRUE(other.Start(std::wstring(fixtures.begin(), fixtures.end()), L"another key"));
    ServiceSettings settings = ServiceSettingsOfProgram();
    settings.addresses.enterpriseService = other.Base();
    UseServiceSettings(settings);
    // The one listed script, U-201, carries 201 and "1.0". An update shows only if the service
    // understands the request and answers with "1.1".
    WriteScriptList(folder_, {{"web", "U-201", 0, 201, "1.0"}});

    {
        // Each store lives in its own block, so the first is gone before the second is made over
        // the same folders.
        CScriptManager store(folder_, folder_ + "user\\");
        store.CheckScriptUpdat();
        EXPECT_FALSE(Find(store, "U-201").updateAvailable);
        const auto requests = other.Requests();
        ASSERT_EQ(requests.size(), 1u);
        // The request did reach the service, which records "(does not decipher)" as its data, and
        // no update is marked.
        EXPECT_EQ(requests[0].data, "(does not decipher)");
    }
    // With the service's key configured, the same check finds the update.
    settings.enterpriseCipherKey = "another key";
    UseServiceSettings(settings);
    {
        CScriptManager store(folder_, folder_ + "user\\");
        store.CheckScriptUpdat();
        EXPECT_TRUE(Find(store, "U-201").updateAvailable);
        // back() is the newest request; its deciphered data is the ids list of the recommend
        // version request.
        EXPECT_EQ(other.Requests().back().data, "{\"ids\":\"201\"}");
    }
}

TEST_F(ServiceEndpointTest, FaultSwitches) {
    // SetFault returns false for an unknown mode and for an endpoint the service does not have.
    EXPECT_FALSE(Service().SetFault("*", "explode"));
    EXPECT_FALSE(Service().SetFault("DES_NoSuchEndpoint", "html"));
    // A fault for one request, then the usual answers again.
    ASSERT_TRUE(Service().SetFault("DES_GetDateTime", "status", "500", 0, 1));
    std::string answer;
    unsigned code = 0;
    // The one-shot 500 makes the first call fail with that status, and the next call succeeds.
    EXPECT_FALSE(http().HttpGet(GetDateTimeUrl(Service().Base()), answer, code, "", 30000, ""));
    EXPECT_EQ(code, 500u);
    EXPECT_TRUE(http().HttpGet(GetDateTimeUrl(Service().Base()), answer, code, "", 30000, ""));
    // An endpoint's own fault wins over the one for every endpoint.
    ASSERT_TRUE(Service().SetFault("*", "status", "502"));
    // The time endpoint's own slow fault takes the place of the 502 meant for every endpoint. The
    // time request therefore succeeds while the counter request still gets 502.
    ASSERT_TRUE(Service().SetFault("DES_GetDateTime", "slow", "", 10));
    EXPECT_TRUE(http().HttpGet(GetDateTimeUrl(Service().Base()), answer, code, "", 30000, ""));
    EXPECT_FALSE(http().HttpGet(SetRecommendScriptCountUrl(Service().Base(), "1"), answer, code, "", 30000, ""));
    EXPECT_EQ(code, 502u);
    // The big answer is what its name says.
    ASSERT_TRUE(Service().SetFault("*", "big"));
    ASSERT_TRUE(http().HttpGet(SetRecommendScriptCountUrl(Service().Base(), "1"), answer, code, "", 30000, ""));
    // 10u * 1024 * 1024 is 10485760 bytes. The whole answer is taken, and it carries no "Data"
    // text.
    EXPECT_GE(answer.size(), 10u * 1024 * 1024);
    EXPECT_EQ(DecodeEnterpriseAnswer(answer).state, EnterpriseAnswerState::NoDataText);
}

}  // namespace

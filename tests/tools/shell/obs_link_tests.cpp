// CObsLink with the stand-in library beside the test program, against a store that nothing
// serves: answers are empty and uploads end with state 0; a file that cannot be read ends with -1.
#include <gtest/gtest.h>

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "shell_test_support.h"
#include "tools/obs_link.h"

namespace {

class CollectingSink : public IUploadStateSink {
public:
    void OnUploadState(const std::string& text) override {
        std::lock_guard<std::mutex> hold(lock);
        texts.push_back(text);
    }
    std::vector<std::string> Wait(size_t count) {
        for (int i = 0; i < 200; ++i) {
            {
                std::lock_guard<std::mutex> hold(lock);
                if (texts.size() >= count) return texts;
            }
            Sleep(20);
        }
        std::lock_guard<std::mutex> hold(lock);
        return texts;
    }
    std::mutex lock;
    std::vector<std::string> texts;
};

TEST(ObsLink, UnreachableStoreAndUnreadableFile) {
    // The store's address is read at each call; port 1 refuses at once.
    SetEnvironmentVariableA("KVOBS_STORE", "http://127.0.0.1:1");
    SetEnvironmentVariableA("KVOBS_UPLOAD_DELAY_MS", "");
    CObsLink& link = CObsLink::GetInstance();
    ASSERT_TRUE(link.Loaded());
    CollectingSink sink;
    link.SetUploadStateSink(&sink);

    const std::string scratch = shell_test::FreshFolder("obs_link");
    shell_test::WriteWholeFile(scratch + "a.txt", "abc");
    const std::string request =
        "{\"adbCmd\":\"push\",\"srcPath\":" + shell_test::JsonString(scratch + "a.txt") + "}";
    EXPECT_EQ(link.GetAdbFileUrl(request), "{\"obsUrl\":\"\"}");
    link.UploadAdbFile(request);
    std::vector<std::string> texts = sink.Wait(1);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "{\"nUploadState\":0,\"nUploadProcessIndex\":0,\"obsUrl\":\"\"}");

    sink.texts.clear();
    link.UploadAdbFile("{\"adbCmd\":\"push\",\"srcPath\":" + shell_test::JsonString(scratch + "missing.txt") +
                       "}");
    link.UploadAdbFile("not json");
    texts = sink.Wait(2);
    EXPECT_EQ(texts, (std::vector<std::string>(
                         2, "{\"nUploadState\":-1,\"nUploadProcessIndex\":0,\"obsUrl\":\"\"}")));
    EXPECT_EQ(link.GetAdbFileUrl("not json"), "{\"obsUrl\":\"\"}");
    link.SetUploadStateSink(nullptr);
    SetEnvironmentVariableA("KVOBS_STORE", nullptr);
}

}  // namespace

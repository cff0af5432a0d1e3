// The player's own log lines are taken into the program's log only while the log marker exists.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/main_log.h"
#include "common/program_dir.h"
#include "video_fixture.h"

using namespace video_test;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(PlayerLog, LinesAreTakenOnlyWithTheLogMarker) {
    const std::string folder = ProgramDir() + "Log";
    const std::string marker = folder + "\\config.txt";
    CreateDirectoryA(folder.c_str(), nullptr);
    { std::ofstream(marker) << ""; }
    ASSERT_EQ(CMainLog::Get(), nullptr);
    CMainLog* log = CMainLog::Create("videotest");
    ASSERT_TRUE(log->Enabled());
    const std::string file = log->FilePath();

    // Marker gone: the program still logs (the logger decided at its creation), the player not.
    DeleteFileA(marker.c_str());
    {
        VideoWindow window(PhoneLaunch());
        ASSERT_TRUE(window.WaitForPictures());
        ASSERT_TRUE(PumpUntil([&] { return Count(ReadFile(file), "startvedio success") == 1; }, 3000));
    }
    Pump(200);
    EXPECT_EQ(Count(ReadFile(file), "ffmpeg:"), 0u) << ReadFile(file);

    { std::ofstream(marker) << ""; }
    {
        VideoWindow window(PhoneLaunch());
        ASSERT_TRUE(window.WaitForPictures());
        ASSERT_TRUE(PumpUntil([&] { return Count(ReadFile(file), "startvedio success") == 2; }, 3000));
    }
    Pump(200);
    const std::string text = ReadFile(file);
    EXPECT_GE(Count(text, "ffmpeg:open: connected to 127.0.0.1:"), 1u) << text;
    EXPECT_GE(Count(text, "startvedio 127.0.0.1:"), 2u);
    EXPECT_GE(Count(text, "ffplayer_close socket!"), 2u);

    CMainLog::Delete();
    DeleteFileA(marker.c_str());
    DeleteFileA(file.c_str());
    RemoveDirectoryA(folder.c_str());
}

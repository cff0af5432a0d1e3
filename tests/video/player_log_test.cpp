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
    const std::string calls = ProgramDir() + "player_calls.txt";
    CreateDirectoryA(folder.c_str(), nullptr);
    DeleteFileA(calls.c_str());
    // The stand-in player notes every callback registration it receives in this file.
    ASSERT_TRUE(SetEnvironmentVariableA("PLAYER_CALL_LOG", calls.c_str()));
    { std::ofstream(marker) << ""; }
    ASSERT_EQ(CMainLog::Get(), nullptr);
    CMainLog* log = CMainLog::Create("videotest");
    ASSERT_TRUE(log->Enabled());
    const std::string file = log->FilePath();

    // With the marker: the player gets the log function and its lines reach the log.
    {
        VideoWindow window(PhoneLaunch());
        ASSERT_TRUE(window.WaitForPictures());
        ASSERT_TRUE(PumpUntil([&] { return Count(ReadFile(file), "startvedio success") == 1; }, 3000));
    }
    Pump(200);
    std::string text = ReadFile(file);
    EXPECT_GE(Count(text, "ffmpeg:open: connected to 127.0.0.1:"), 1u) << text;
    EXPECT_EQ(ReadFile(calls), "player_set_error_callback function\nplayer_set_log_callback function\n");
    const size_t linesBefore = Count(text, "ffmpeg:");

    // Marker gone: the program still logs (the logger decided at its creation). The player is not
    // called with a null function, and the lines it still sends to the function it holds are
    // dropped.
    DeleteFileA(marker.c_str());
    {
        VideoWindow window(PhoneLaunch());
        ASSERT_TRUE(window.WaitForPictures());
        ASSERT_TRUE(PumpUntil([&] { return Count(ReadFile(file), "startvedio success") == 2; }, 3000));
    }
    Pump(200);
    text = ReadFile(file);
    EXPECT_EQ(Count(text, "ffmpeg:"), linesBefore) << text;
    EXPECT_EQ(ReadFile(calls),
              "player_set_error_callback function\nplayer_set_log_callback function\n"
              "player_set_error_callback function\n");
    EXPECT_GE(Count(text, "startvedio 127.0.0.1:"), 2u);
    EXPECT_GE(Count(text, "ffplayer_close socket!"), 2u);

    SetEnvironmentVariableA("PLAYER_CALL_LOG", nullptr);
    CMainLog::Delete();
    DeleteFileA(calls.c_str());
    DeleteFileA(file.c_str());
    RemoveDirectoryA(folder.c_str());
}

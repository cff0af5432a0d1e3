// Texts of the recording bar, the naming dialog and their boxes.
#pragma once

namespace recording_text {

constexpr const char* kBoxTitle = "提示";
constexpr const char* kCloseQuestion = "录制功能运行中，关闭将退出录制，是否退出？";
constexpr const char* kEmptyName = "方案名不能为空";
constexpr const char* kNameUsed = "方案名已存在，请换个方案名再试";

constexpr const char* kStart = "开始录制操作(F4)";
constexpr const char* kResume = "继续录制操作(F4)";
constexpr const char* kStopRecording = "停止录制操作(F6)";
constexpr const char* kStopPlayback = "停止查看操作";
constexpr const char* kClockZero = "00:00:00";

}  // namespace recording_text

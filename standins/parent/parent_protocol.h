// How tests drive the parent client stand-in (none of this is part of the program's own protocol).
//
// Command line:  parent_standin.exe [--log FILE] [--reply-delay MS] [--no-reply] [--exit-with-children]
//                                   [--start EXE LAUNCHFILE]...
//   --log FILE            every received message is appended to FILE (default parent_standin.log)
//   --start EXE FILE      starts EXE with the launch object read from FILE as its argument part
//   --reply-delay MS      delay before answering 8334 with a fresh launch object (default 300)
//   --no-reply            do not answer 8334
//   --exit-with-children  end once every started program has ended
//
// Log lines (one per event, flushed at once):
//   msg=<number> wparam=<decimal> lparam=<decimal> dwdata=<decimal or -> cb=<decimal or -> data=<hex or ->
//   # started winid=<n> pid=<n>        # exited pid=<n> code=<n>        # relaunch winid=<n> sent=<0|1>
//   # hang ms=<n>   (written just before the window thread goes to sleep)
#pragma once

#include <windows.h>

namespace parent_standin {

// Posted to the stand-in's window: the window thread sleeps wParam milliseconds (a hung parent).
// Sent messages are served before posted ones, so wait for the "# hang" note before relying on it.
constexpr UINT kMsgHang = WM_APP + 1;

// WM_COPYDATA with this dwData carries a text command for the stand-in (not logged):
//   "post-screen <winid> <message> <wParam> <lParam>"   post a message to that child's screen window
//   "copydata-screen <winid> <dwData> <text>"           send WM_COPYDATA with the text (no zero byte)
//   "quit"                                              close the stand-in
constexpr ULONG_PTR kControlData = 0x5A5A0001;

// dwData of the fresh launch object sent to the screen window in answer to 8334.
constexpr ULONG_PTR kRelaunchData = 0;

}  // namespace parent_standin

// The program's boxes and tips for talking to the user. Texts are in the ANSI code page.
// Every box and tip of the program goes through these functions.
#pragma once

#include <windows.h>

#include <set>
#include <string>

#include "interfaces/parent_messages.h"

// Message the countdown box posts to its owner when it closed by itself (no parameters).
constexpr UINT kIdleCutMessage = parent_messages::kIdleCut;

// Modal question with "继续操作" and "退出", or one centred "知道了" when singleButton is set.
// countdown > 0 counts the exit button down once a second and closes the box at zero (posting
// kIdleCutMessage to the owner). True only when "继续操作" was clicked. An owner that is not a
// window or is minimised gives false at once without showing anything.
bool ShowMessageBoxOK(HWND owner, const std::string& text, const std::string& title,
                      bool singleButton = false, int countdown = 0);

// Modal confirmation with "ok" and "cancel" (texts from the layout). icon: an image description
// shown left of the text, or empty. layout: "MessageBoxokcancel.xml" or
// "MessageBoxokcancelScript.xml". True only when "ok" was clicked.
bool ShowMessageBoxOKCancel(HWND owner, const std::string& text, const std::string& title,
                            const std::string& icon = std::string(),
                            const std::string& layout = "MessageBoxokcancel.xml");

// Shows a short text over the lower part of the owner for about one second; returns at once.
// A new tip replaces the shown one and restarts its second.
void ShowMessageTip(HWND owner, const std::string& text);
// Hides the tip at once and clears its text.
void HideMessageTip();
// Destroys the tip window (shutdown).
void DeleteMessageTip();

// Modal dialog asking for a new name; refuses an empty name ("输入不能为空") and the names of
// `forbidden` ("不允许同名"). Returns the accepted name, or an empty text when closed without saving.
std::string ShowTextEdit(HWND owner, const std::string& title, const std::set<std::string>& forbidden);

// Period of the countdown in milliseconds (1000); tests shorten it.
void SetMessageBoxTickPeriod(UINT milliseconds);

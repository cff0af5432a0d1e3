// The guards of the two update checks. The script manager window starts a new check only when
// both are set and clears both when it starts one; the web check (CheckScriptUpdat on its worker
// thread) and the market version check set them again when they end, and
// CScriptManager::StartMarketVersionCheck sets marketCheckDone when there is nothing to check.
// Worker threads set them and the window thread reads and clears them: each is one atomic flag.
// Both start set: no check is running.
#pragma once

#include <atomic>

extern std::atomic<bool> webCheckDone;
extern std::atomic<bool> marketCheckDone;

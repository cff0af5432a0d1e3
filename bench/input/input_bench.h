// The two measurements of the input benchmark; each prints one JSON line and returns the exit code.
#pragma once

// Touch events per second through MapTouch, the touch JSON and the send routing (to the media
// library binding with no library loaded) of a screen window object in this process.
int RunTouchThroughput(double seconds);

// Milliseconds from a real click (SendInput) on the running program's video to the simulated
// phone's receipt of the press, over `rounds` clicks.
int RunClickLatency(int rounds);


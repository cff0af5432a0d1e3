// The argument part of the program's command line and the window number read from it early.
#pragma once

#include <string>

// The command line without the program path: the path (quoted or not) and the blanks after it
// are skipped; the rest is taken byte for byte.
std::string ArgumentPart(const std::string& commandLine);

// "nWinID" of the launch object when the text is a JSON object holding it as a number; else 0.
// Never refuses anything: the full parse does that later.
int ReadWinIdEarly(const std::string& argumentText);

// Name of the single-instance mutex of a window number: "tavlo_video_exe_<n>".
std::string InstanceMutexName(int nWinID);

// The status of the video surface: what the phone window's picture area shows.
#pragma once

enum SurfaceStatus : int {
    Live = 0,           // the video plays, or is being started
    Stopped = 1,        // no video: the last text on black
    Unsupported = 3,    // the stream cannot be shown here
    ConnectFailed = 4,  // the stream could not be opened: the failure picture and the retry button
    IdleCut = 7,        // cut after a long time without input: the same, with the idle text
};

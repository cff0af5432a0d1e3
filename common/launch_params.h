// The launch object: the JSON object that is the whole argument part of the command line, and the
// same object sent later to relaunch a running window.
#pragma once

#include <string>

// Fields carry the names of their JSON keys; texts are bytes of the ANSI code page.
struct LaunchParams {
    int nWinID = 0;    // window number: single-instance mutex, wParam of 8328/8334
    int nOrderID = 0;  // the cloud phone (order); never 0 in an accepted object
    std::string szDeviceTcpHost;
    std::string szDeviceVideoHost;  // replaced by "szAnboxStreamUrl" for phones of type 2
    std::string szDevName;
    std::string szUCID;
    std::string szFirstMsg;  // not a key: first message on the video connection, built by the parse
    int nShowMult = 0;       // 0 single phone, 1 sync paused, 2 sync running
    int nBroadHW = 0;
    std::string szPhoneName;
    std::string szDeviceSigner;
    int nShowADB = 0;
    std::string PostFolderName;
    std::string HDIPArg;
    std::string SDIPArg;
    int nPngMode = 0;  // 1 preview pictures, 0 live video; 0 whenever nVideoMode is not 0
    int nIsRoot = 1;
    int nRootUser = 0;
    int nShakeUser = 0;
    int nScanQRUser = 0;
    int nOcrUser = 0;
    int nVideoMode = 0;   // 0 normal, 1 recording, 2 playback countdown, 3 macro plan
    int nRecodeTime = 0;  // seconds of the playback countdown
};

// Group sync of the window ("nShowMult").
constexpr int kSyncOff = 0;      // a single phone
constexpr int kSyncPaused = 1;   // group control, sync paused
constexpr int kSyncRunning = 2;  // group control, sync running: input goes to the parent client

// Window modes ("nVideoMode").
constexpr int kNormalMode = 0;
constexpr int kRecordingMode = 1;  // the recording bar
constexpr int kPlaybackMode = 2;   // a plan is played back, with its countdown
constexpr int kMacroMode = 3;      // a macro plan runs

// Parses `text` into `out`. True when the text is a JSON object holding all 22 keys (matched
// without regard to case) with the types of the record, and "nOrderID" is not 0. On false `out`
// must not be used. A key of the wrong JSON type refuses the object, as does a phone of type 2
// ("nYunDeviceType" the number 2) without a string "szAnboxStreamUrl" and a number "nServerType".
bool ParseLaunchParams(const std::string& text, LaunchParams& out);

// The 32-bit value of a JSON number: whole numbers up to 4294967295 keep their low 32 bits (an
// order number above 2^31 survives the round trip as unsigned), larger ones saturate.
int JsonNumberToInt(double value);

// "nOrderID" as it is written into outgoing JSON: the value taken as unsigned.
double OrderIdForJson(int nOrderID);

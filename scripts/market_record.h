// MarketRecord: what the program knows of one script of the script market. The market download
// store keeps one per market id (config\marketdownload.cfg); the script store reads the service's
// verdicts out of them (ApplyMarketInfo).
#pragma once

#include <cstdint>
#include <string>

// Values of MarketRecord::status.
namespace market_status {
constexpr uint8_t kFresh = 1;              // known from the service only
constexpr uint8_t kNewerOffered = 2;       // bit: the service offers a newer version
constexpr uint8_t kInstalledNewer = 6;     // installed, a newer version offered
constexpr uint8_t kInstalledCurrent = 12;  // installed and current
}  // namespace market_status

struct MarketRecord {
    std::string scriptId;                    // market id, decimal text; file "scriptid", service "ScriptId"
    std::string scriptName;                  // "scriptname" / "ScriptName"
    std::string installedVersion;            // version installed from the market; file "scriptversion"
    std::string latestVersion;               // newest version offered; service "ScriptVersion" (not stored)
    std::string introduce;                   // "scriptintroduce" / "ScriptIntroduce"
    std::string size;                        // "scriptsize" / "ScriptSize"
    std::string lastUpdateDate;              // "LastUpdateDate"
    std::string resolution;                  // "scriptresolution" / "ScriptResolution"
    std::string phones;                      // accounts allowed, comma-separated, or "全部" for everybody
    std::string downloadUrl;                 // "downloadurl" / "DownLoadUrl"
    std::string author;                      // author's account; the file carries the current account
    bool deleted = false;                    // withdrawn by the author; file "IsDel" 0/1, service "IsDel" "1"
    int downloadCount = 0;                   // service "DownloadCount" (not stored)
    int platformType = 0;                    // file "platformtype"; service "PlatformType" minus 1
    std::string uuid;                        // UUID of the installed script in the script store; file "UUID"
    uint8_t status = market_status::kFresh;  // market_status values (not stored)
};

/*
 * Builds the statistics command line from the event code and launch values and hands it to the
 * process starter.
 */
#include "screen/report_stat.h"

#include <windows.h>

#include <string>

#include "common/process_start.h"

void ReportStat(const LaunchParams& params, int code) {
    if (params.nOrderID == 0) return;
    // The order number is printed as unsigned: -1 becomes 4294967295.
    const std::string commandLine = "QXWebStatistics.exe " + std::to_string(code) + " " +
                                    std::to_string(static_cast<unsigned int>(params.nOrderID)) + " " +
                                    params.szUCID;
    StartProgram(commandLine, SW_HIDE, true, CREATE_NEW_CONSOLE);
}

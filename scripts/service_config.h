// Where the two script services live. The base addresses (scheme and host, optionally a port,
// no path) are deployment configuration, read from programDir + "config\service.ini":
//
//   [Service]
//   PublicScriptService=https://script.example.com
//   EnterpriseService=https://enterprise.example.com
//
// A missing file or key gives the built-in default, which names a reserved host that never
// resolves, so an unconfigured installation fails its requests cleanly instead of talking to a
// stranger. Trailing slashes are dropped so that the fixed paths can be appended as they are.
#pragma once

#include <string>

struct ServiceAddresses {
    std::string publicScriptService;
    std::string enterpriseService;
};

// Defaults used when the file or a key is missing or empty.
extern const char kDefaultPublicScriptService[];
extern const char kDefaultEnterpriseService[];

// The addresses configured in `iniPath` (ANSI path), defaults filled in.
ServiceAddresses ReadServiceAddresses(const std::string& iniPath);

// The process's addresses: read from programDir + "config\service.ini" on the first call and
// kept for the life of the process.
const ServiceAddresses& ServiceAddressesOfProgram();

// The folder of the running program's file with a trailing backslash (ANSI code page).
std::string ProgramDirForServices();

// Where the two script services live. The base addresses (scheme and host, optionally a port,
// no path) are deployment configuration, read from programDir + "config\service.ini":
//
//   [Service]
//   PublicScriptService=https://script.example.com
//   EnterpriseService=https://enterprise.example.com
//   EnterpriseCipherKey=the key text of the enterprise data cipher (scripts/enterprise_cipher.h)
//
// A missing file or address gives the built-in default, which names a reserved host that never
// resolves, so an unconfigured installation fails its requests cleanly instead of talking to a
// stranger. Trailing slashes are dropped so that the fixed paths can be appended as they are.
// A missing or empty cipher key gives the built-in key, which the stand-in service also uses
// unless told otherwise; the key's ANSI bytes are the cipher key (the first 56 count).
#pragma once

#include <string>

struct ServiceAddresses {
    std::string publicScriptService;
    std::string enterpriseService;
};

// Defaults used when the file or a key is missing or empty.
extern const char kDefaultPublicScriptService[];
extern const char kDefaultEnterpriseService[];
extern const char kDefaultEnterpriseCipherKey[];

// Every request to the services waits at most this long (and cuts a transfer that receives
// nothing for this long, in whole seconds).
constexpr unsigned kServiceRequestTimeoutMs = 30000;

// The addresses configured in `iniPath` (ANSI path), defaults filled in.
ServiceAddresses ReadServiceAddresses(const std::string& iniPath);
// The cipher key configured in `iniPath`, the default filled in.
std::string ReadEnterpriseCipherKey(const std::string& iniPath);

// What a request to the script services needs.
struct ServiceSettings {
    ServiceAddresses addresses;
    std::string enterpriseCipherKey;
    unsigned requestTimeoutMs = kServiceRequestTimeoutMs;
};
// The settings configured in `iniPath`, defaults filled in.
ServiceSettings ReadServiceSettings(const std::string& iniPath);

// The process's settings: read from programDir + "config\service.ini" on the first call and
// kept for the life of the process, unless UseServiceSettings replaced them.
ServiceSettings ServiceSettingsOfProgram();
ServiceAddresses ServiceAddressesOfProgram();
// Replaces the process's settings: for tests and tools that talk to a service of their own (the
// stand-in of standins/scriptservice) or need a shorter time-out. Requests under way keep the
// settings they started with.
void UseServiceSettings(const ServiceSettings& settings);

// The folder of the running program's file with a trailing backslash (ANSI code page).
std::string ProgramDirForServices();

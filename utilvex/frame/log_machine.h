// IsLogMachine: whether this computer is one of the machines whose library logs are always on.
#pragma once

#include "utilvex/cstring.h"

// 1 when HKLM\SOFTWARE\vorn "USER_GUID" equals one of the build's listed machine identifiers;
// computed once per process.
int IsLogMachine();

// 1 when `machineId` equals (exactly, case-sensitively) one of the listed identifiers.
int IsListedLogMachine(const CString& machineId);

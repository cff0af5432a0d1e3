// Shared by the test files: the phone of the run and the scratch folder.
#pragma once

#include <string>

#include "phone_process.h"

PhoneProcess& Phone();
std::wstring ScratchFolder();

// One simulated phone and one parent client stand-in for a whole test run, with the toolkit and
// the program's skin, Winsock and the stream player brought up as the program does it.
#pragma once

#include <string>

#include "phone_process.h"
#include "process_support.h"

namespace test_support {

PhoneProcess& RunPhone();
spine_test::ParentStandin& RunParent();

// The test program's main: runs every test with the phone and the parent of the run; `name`
// names the parent's scratch folder.
int RunTestsWithPhoneAndParent(int argc, char** argv, const std::string& name);

}  // namespace test_support

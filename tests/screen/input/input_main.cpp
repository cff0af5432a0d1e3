// The input tests run with one simulated phone and one parent client stand-in for the whole run.
#include "input_fixture.h"
#include "phone_run.h"

namespace input_test {
PhoneProcess& Phone() {
    return test_support::RunPhone();
}
spine_test::ParentStandin& Parent() {
    return test_support::RunParent();
}
}  // namespace input_test

int main(int argc, char** argv) {
    return test_support::RunTestsWithPhoneAndParent(argc, argv, "input");
}

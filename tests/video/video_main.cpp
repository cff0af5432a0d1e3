// The video tests run with one simulated phone and one parent client stand-in for the whole run.
#include "video_fixture.h"
#include "phone_run.h"

namespace video_test {
PhoneProcess& Phone() {
    return test_support::RunPhone();
}
spine_test::ParentStandin& Parent() {
    return test_support::RunParent();
}
}  // namespace video_test

int main(int argc, char** argv) {
    return test_support::RunTestsWithPhoneAndParent(argc, argv, "video");
}

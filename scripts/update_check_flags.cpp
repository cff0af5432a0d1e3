/*
 * Both start true, so the first check may begin.
 */
#include "scripts/update_check_flags.h"

std::atomic<bool> webCheckDone{true};
std::atomic<bool> marketCheckDone{true};

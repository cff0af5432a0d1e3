// What the console makes of a typed line: the JSON command it sends to the phone window.
#pragma once

#include <string>

namespace console {

// Lines (paths with blanks go in double quotes):
//   shell COMMAND...            {"adbCmd":"shell","shellCmd":"COMMAND..."}
//   push LOCAL PHONE            {"adbCmd":"push","srcPath":LOCAL,"desPath":PHONE}
//   install LOCAL               {"adbCmd":"install","srcPath":LOCAL}
//   pull PHONE LOCAL            {"adbCmd":"pull","srcPath":LOCAL,"desPath":PHONE}
//   cancel                      {"adbCmd":"cancel"}
//   raw JSON                    the JSON text as typed (for trying out odd commands)
// Returns false (and a usage text in `json`) for anything else. Texts stay ANSI bytes.
bool CommandJson(const std::string& line, std::string* json);

extern const char kUsage[];

}  // namespace console

// Carrying the values a user saved into the settings description of a newer package. When a
// script is updated, every saved copy of its description (one per run configuration and task)
// takes the new package's tabs and controls, and each edit, check box and drop-down keeps the
// value the user saved under the same kind and name. Controls that are new, renamed or absent
// from the saved copy get the package's value.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scripts/ui_description.h"

namespace ui_description {

// The saved values of a description: the value property of every named edit, check box and
// drop-down (in layouts too), keyed by kind and name. A later control of the same kind and name
// wins.
using SavedValues = std::map<std::pair<ControlKind, std::string>, std::string>;
SavedValues CollectSavedValues(const Description& saved);

// True when the description holds at least one control (a layout counts).
bool HasControls(const Description& description);

// The package's description with the saved values, as the merge writes it:
//   界面:\n{\n  then per tab  NAME:{\n  per control  KIND:{\n, its other pairs as read (key:value,\n;
//   选项:[value]\n), 名称:"name",\n (kinds 0-4), VALUEKEY:"value",\n (kinds 0-2: the saved value,
//   else the package's, possibly empty), the children of a layout, },\n  —  },\n per tab, \n}.
std::string WriteMerged(const Description& package, const SavedValues& values);

}  // namespace ui_description

// How often and how patiently the merge tries to read and write one file.
struct UiMergeRetry {
    int attempts = 10;        // tries of one write (and of one read) before the merge gives up
    unsigned pauseMs = 100;   // between two tries
    // Waits `pauseMs`; Sleep unless a test puts its own here.
    std::function<void(unsigned)> wait;
};

// Rewrites every existing file of `savedPaths` with the description of `packagePath` and the
// values that file held. False when the package description is empty or unreadable, or when a
// saved file could not be read or written after all tries (the merge stops there; the files not
// yet reached keep their old content). A package description without controls leaves every
// saved file untouched (true). Each file is replaced in one step: it holds either its old text or
// the merged one, never a part.
bool MergeUIConfig(const std::string& packagePath, const std::vector<std::string>& savedPaths,
                   const UiMergeRetry& retry = UiMergeRetry());

/*
 * Rebuilds each saved copy of a script's settings description from the package's description while
 * keeping the user's values. CollectSavedValues gathers the value property of every named control
 * of a saved copy into a map keyed by kind and name. WriteMerged walks the package's tabs and
 * controls and writes each value from that map, falling back on the package's own. MergeUIConfig
 * reads the package once, then reads, merges and replaces each existing saved copy in turn,
 * retrying reads and writes as UiMergeRetry says.
 */
#include "scripts/ui_merge.h"

#include <windows.h>

#include "common/file_io.h"

namespace ui_description {

namespace {

void CollectFrom(const std::vector<Control>& controls, SavedValues* values) {
    for (const Control& control : controls) {
        // Layouts hold no value of their own; only their children are collected, at any depth.
        if (control.kind == ControlKind::HorizontalLayout) {
            CollectFrom(control.children, values);
            continue;
        }
        const char* valueKey = ValueKey(control.kind);
        if (!valueKey || control.name.empty()) continue;
        // A saved copy without the value keeps nothing: the package's value applies.
        if (const std::string* value = FindProperty(control.properties, valueKey)) {
            (*values)[{control.kind, control.name}] = *value;
        }
    }
}

void AppendMerged(std::string* out, const Control& control, const SavedValues& values) {
    out->append(KindKey(control.kind)).append(":{\n");
    const char* valueKey = ValueKey(control.kind);
    if (control.kind == ControlKind::HorizontalLayout) {
        for (const Control& child : control.children) AppendMerged(out, child, values);
    } else {
        for (const Property& property : control.properties) {
            // The name and value keys are skipped here and written after the other pairs, so
            // neither appears twice.
            if (property.key == kName || (valueKey && property.key == valueKey)) continue;
            // The item list keeps its brackets so it reads back as a bracketed value.
            if (property.key == kItems) {
                AppendBracketPair(out, property.key, property.value);
            } else {
                AppendPlainPair(out, property.key, property.value);
            }
        }
        AppendQuotedPair(out, kName, control.name);
        if (valueKey) {
            const auto saved = values.find({control.kind, control.name});
            const std::string* packageValue = FindProperty(control.properties, valueKey);
            // The saved value wins, then the package's, then an empty string. A package edit named
            // speed with value 5 is written with 8 when the saved copy had 8, and with 5 when the
            // saved copy had no such edit.
            const std::string& value = saved != values.end() ? saved->second
                                       : packageValue       ? *packageValue
                                                            : std::string();
            AppendQuotedPair(out, valueKey, value);
        }
    }
    out->append("},\n");
}

}  // namespace

SavedValues CollectSavedValues(const Description& saved) {
    SavedValues values;
    for (const Tab& tab : saved.tabs) CollectFrom(tab.controls, &values);
    return values;
}

bool HasControls(const Description& description) {
    for (const Tab& tab : description.tabs) {
        if (!tab.controls.empty()) return true;
    }
    return false;
}

std::string WriteMerged(const Description& package, const SavedValues& values) {
    std::string tabs;
    for (const Tab& tab : package.tabs) {
        tabs.append(tab.name).append(":{\n");
        for (const Control& control : tab.controls) AppendMerged(&tabs, control, values);
        tabs.append("},\n");
    }
    return FrameDescription(tabs);
}

}  // namespace ui_description

namespace {

void Pause(const UiMergeRetry& retry) {
    if (retry.wait) {
        retry.wait(retry.pauseMs);
    } else {
        Sleep(retry.pauseMs);
    }
}

bool IsExistingFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Reads `path`, trying again while it cannot be opened (another program may hold it for a
// moment). Missing stays missing at once.
ReadResult ReadWithRetries(const std::string& path, const UiMergeRetry& retry, std::string* text) {
    ReadResult result = ReadResult::Failed;
    for (int attempt = 0; attempt < retry.attempts; ++attempt) {
        // There is no pause before the first try; attempts below 1 make no try and report Failed.
        if (attempt > 0) Pause(retry);
        result = ReadWholeFile(path, 0, text);
        // Only Failed is retried, so Missing or Read ends the loop at once.
        if (result != ReadResult::Failed) return result;
    }
    return result;
}

bool WriteWithRetries(const std::string& path, const std::string& text, const UiMergeRetry& retry) {
    for (int attempt = 0; attempt < retry.attempts; ++attempt) {
        if (attempt > 0) Pause(retry);
        if (ReplaceFileContent(path, text)) return true;
    }
    return false;
}

}  // namespace

bool MergeUIConfig(const std::string& packagePath, const std::vector<std::string>& savedPaths,
                   const UiMergeRetry& retry) {
    using namespace ui_description;
    std::string packageText;
    // An empty package description is a failure, so no saved copy is replaced by a description
    // that holds nothing.
    if (ReadWithRetries(packagePath, retry, &packageText) != ReadResult::Read || packageText.empty()) {
        return false;
    }
    const Description package = ReadDescription(packageText);
    if (!HasControls(package)) return true;
    for (const std::string& path : savedPaths) {
        // Missing paths and directories are skipped; a file that disappears before it is read is
        // skipped at the Missing check below.
        if (!IsExistingFile(path)) continue;
        std::string savedText;
        const ReadResult read = ReadWithRetries(path, retry, &savedText);
        if (read == ReadResult::Missing) continue;
        // A copy that cannot be read is not overwritten: its values would be lost.
        if (read != ReadResult::Read) return false;
        // Each saved copy contributes only its own values; the package's tabs and controls are
        // written for every file.
        const std::string merged = WriteMerged(package, CollectSavedValues(ReadDescription(savedText)));
        if (!WriteWithRetries(path, merged, retry)) return false;
    }
    return true;
}

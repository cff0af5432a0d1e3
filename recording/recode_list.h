// The plan list: one compact JSON object {"list":[…]} whose entries name the saved recordings.
// Editing keeps every byte of what is already there and only inserts the new entry, so entries
// written by other programs (escaped differently, formatted, with members of their own) survive.
#pragma once

#include <string>
#include <string_view>

// One saved plan as the list spells it; "szDirName" is always "recode".
struct PlanEntry {
    std::string fileName;  // "szFileName": the recording file's name, no folder
    std::string objName;   // "szObjName": the name the user gave (ANSI bytes)
    std::string remarks;   // "szRemarks": the recording's length in whole seconds, decimal
};

// The entry as it is written into the list: {"szFileName":…,"szObjName":…,"szDirName":"recode",
// "szRemarks":…} with JSON escapes for '"', '\' and bytes below 0x20; other bytes as they are.
std::string PlanEntryText(const PlanEntry& entry);

enum class ListEditResult {
    Appended,      // newText holds the list with the entry at the end of its array
    NotAPlanList,  // the text is not a JSON object whose "list" is an array: leave it alone
};

// Given the whole current text of the list file (empty or blank: no list yet), builds the new
// text with `entry` appended to the array "list" (member looked up without regard to case;
// created when the object has none).
ListEditResult AppendPlanEntry(std::string_view listText, const PlanEntry& entry, std::string* newText);

// True when the list text holds a plan named exactly `name` (case-sensitive, whole name). The
// empty name is never used. A text that is not a plan list is searched for the member as this
// program writes it.
bool ListHoldsPlanName(std::string_view listText, const std::string& name);

enum class ListFileResult {
    Saved,         // the entry was written
    NotAPlanList,  // the file holds something else: it was left untouched
    Unwritable,    // the file (or its folder) could not be opened, read or written
};

// Reads, edits and rewrites the list file while holding it without sharing, so that two
// programs saving at once cannot lose each other's entry. The folder is created if missing.
ListFileResult AddPlanToListFile(const std::string& listPath, const PlanEntry& entry, unsigned busyWaitMs);

// ListHoldsPlanName over the file's text; a missing or unreadable file holds no names.
bool IsPlanNameInListFile(const std::string& listPath, const std::string& name, unsigned busyWaitMs);

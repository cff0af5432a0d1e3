/*
 * Builds and edits the plan list text and the file that holds it. AppendPlanEntry parses the text
 * with cJSON mainly to check its shape. When "list" is the root's last member, the entry's compact
 * text is spliced in before the array's closing bracket, so existing bytes stay unchanged;
 * otherwise the parsed tree is extended and printed anew. AddPlanToListFile wraps this in one
 * unshared open that reads, edits and rewrites the same handle. ListHoldsPlanName compares names
 * through the parsed array, or by a text search when the text is not a plan list.
 */
#include "recording/recode_list.h"

#include "common/json.h"
#include "recording/recode_file_io.h"

namespace {

// Only the four white-space characters JSON allows between tokens.
bool IsJsonBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Empty text counts as blank too; AppendPlanEntry treats it as a list not yet started.
bool IsBlank(std::string_view text) {
    for (char c : text) {
        if (!IsJsonBlank(c)) return false;
    }
    return true;
}

JsonPtr MakeEntryObject(const PlanEntry& entry) {
    JsonPtr object(cJSON_CreateObject());
    cJSON_AddStringToObject(object.get(), "szFileName", entry.fileName.c_str());
    cJSON_AddStringToObject(object.get(), "szObjName", entry.objName.c_str());
    cJSON_AddStringToObject(object.get(), "szDirName", "recode");
    cJSON_AddStringToObject(object.get(), "szRemarks", entry.remarks.c_str());
    return object;
}

// The array "list" of a parsed list object, or nullptr when the root has another shape.
// `missing` tells apart an object without the member from an unusable one.
cJSON* FindListArray(cJSON* root, bool* missing) {
    *missing = false;
    if (!cJSON_IsObject(root)) return nullptr;
    cJSON* list = cJSON_GetObjectItem(root, "list");
    if (list == nullptr) {
        *missing = true;
        return nullptr;
    }
    // A "list" of any other type is unusable: nullptr with missing left false.
    return cJSON_IsArray(list) ? list : nullptr;
}

bool IsLastMember(const cJSON* root, const cJSON* member) {
    // The splice below is only correct when nothing follows "list" inside the object, so the last
    // child must be this member.
    const cJSON* last = root->child;
    while (last != nullptr && last->next != nullptr) last = last->next;
    return last == member;
}

// When "list" is the object's last member, its closing bracket is the last ']' before the
// object's closing brace: the entry goes right there and no other byte of the file changes.
bool InsertBeforeListEnd(std::string_view listText, bool listHasEntries, const std::string& entryText,
                         std::string* newText) {
    // Example: for {"list":[{"a":1}]} followed by a newline, the newline is skipped, '}' is found,
    // then ']' is found. The result is {"list":[{"a":1},E]} plus the newline. An empty [] gets E
    // with no comma.
    size_t pos = listText.size();
    while (pos > 0 && IsJsonBlank(listText[pos - 1])) --pos;
    if (pos == 0 || listText[pos - 1] != '}') return false;
    --pos;
    while (pos > 0 && IsJsonBlank(listText[pos - 1])) --pos;
    if (pos == 0 || listText[pos - 1] != ']') return false;
    const size_t bracket = pos - 1;
    std::string result(listText.substr(0, bracket));
    if (listHasEntries) result += ',';
    result += entryText;
    result.append(listText.substr(bracket));
    if (!ParseJson(result)) return false;  // never expected; fall back to printing the tree
    *newText = std::move(result);
    return true;
}

}  // namespace

std::string PlanEntryText(const PlanEntry& entry) {
    return PrintCompact(MakeEntryObject(entry).get());
}

ListEditResult AppendPlanEntry(std::string_view listText, const PlanEntry& entry, std::string* newText) {
    // Blank text: a fresh object holding only this entry, printed compact.
    if (IsBlank(listText)) {
        JsonPtr root(cJSON_CreateObject());
        cJSON* list = cJSON_AddArrayToObject(root.get(), "list");
        cJSON_AddItemToArray(list, MakeEntryObject(entry).release());
        *newText = PrintCompact(root.get());
        return ListEditResult::Appended;
    }
    JsonPtr root = ParseJson(listText);
    if (!root) return ListEditResult::NotAPlanList;
    bool missing = false;
    cJSON* list = FindListArray(root.get(), &missing);
    // Root not an object, or "list" not an array: newText is left untouched.
    if (list == nullptr && !missing) return ListEditResult::NotAPlanList;

    // The splice is tried only when the array exists and is the last member. Otherwise, or when
    // the splice's checks fail, the tree is changed and reprinted, which rewrites the whole text
    // in compact form.
    if (list != nullptr && IsLastMember(root.get(), list) &&
        InsertBeforeListEnd(listText, cJSON_GetArraySize(list) > 0, PlanEntryText(entry), newText)) {
        return ListEditResult::Appended;
    }
    // An object without "list" gets one added after its other members.
    if (list == nullptr) list = cJSON_AddArrayToObject(root.get(), "list");
    cJSON_AddItemToArray(list, MakeEntryObject(entry).release());
    *newText = PrintCompact(root.get());
    return ListEditResult::Appended;
}

bool ListHoldsPlanName(std::string_view listText, const std::string& name) {
    if (name.empty() || IsBlank(listText)) return false;
    JsonPtr root = ParseJson(listText);
    bool missing = false;
    // A parsed array gives the final answer, even when it is false. Names are compared byte by
    // byte, and entries whose szObjName is not a string are skipped.
    if (cJSON* list = root ? FindListArray(root.get(), &missing) : nullptr) {
        const cJSON* entry = nullptr;
        cJSON_ArrayForEach(entry, list) {
            const cJSON* objName = cJSON_GetObjectItem(entry, "szObjName");
            if (cJSON_IsString(objName) && objName->valuestring != nullptr && name == objName->valuestring) {
                return true;
            }
        }
        return false;
    }
    // Not a plan list: look for the member spelled the way this program writes it, the name
    // escaped as the writer escapes it, the closing quotation mark included.
    JsonPtr quoted(cJSON_CreateString(name.c_str()));
    // Example: the name ab"c gives the pattern "szObjName":"ab\"c", escaped exactly as
    // PlanEntryText writes it.
    const std::string pattern = "\"szObjName\":" + PrintCompact(quoted.get());
    return listText.find(pattern) != std::string_view::npos;
}

ListFileResult AddPlanToListFile(const std::string& listPath, const PlanEntry& entry, unsigned busyWaitMs) {
    // Only a backslash separates folders here. Creating the folder is best effort: a failure shows
    // up as a failed open below.
    const size_t slash = listPath.find_last_of('\\');
    if (slash != std::string::npos && slash > 0) CreateFolderTree(listPath.substr(0, slash));

    // One handle serves both the read and the write, so no other opener can get in between reading
    // and rewriting.
    CHandle file = OpenUnshared(listPath, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, busyWaitMs);
    if (!file.IsOpen()) return ListFileResult::Unwritable;
    std::string oldText;
    if (!ReadAllFromHandle(file.Get(), &oldText)) return ListFileResult::Unwritable;
    std::string newText;
    // Nothing has been written yet, so a file that is not a plan list stays exactly as it was.
    if (AppendPlanEntry(oldText, entry, &newText) != ListEditResult::Appended) {
        return ListFileResult::NotAPlanList;
    }
    return RewriteHandle(file.Get(), newText) ? ListFileResult::Saved : ListFileResult::Unwritable;
}

bool IsPlanNameInListFile(const std::string& listPath, const std::string& name, unsigned busyWaitMs) {
    if (name.empty()) return false;
    std::string text;
    // Any result other than Read, a missing file included, means the name counts as free.
    if (ReadWholeFile(listPath, busyWaitMs, &text) != ReadResult::Read) return false;
    return ListHoldsPlanName(text, name);
}

/*
 * Reads a settings description into tabs and controls and writes it back. ReadDescription walks
 * the tab blocks of the inner text; ReadControls walks control blocks, recursing for layouts up to
 * kMaxLayoutDepth and handing every other kind to ReadControl. ReadControl parses the pairs and
 * moves the kind-specific ones into Control fields, collecting the kept ones into extraProps.
 * Writing runs the other way: AppendControl emits the value lines from the fields and then
 * extraProps verbatim, and WriteDescription wraps the tabs in FrameDescription.
 */
#include "scripts/ui_description.h"

#include <iterator>

namespace ui_description {

namespace {

// Index i must equal the ControlKind value i (Edit 0 … HorizontalLayout 5); KindKey and KindOfKey
// both rely on this order.
constexpr const char* kKindKeys[] = {"输入框", "多选框", "下拉框", "文字框", "按钮", "水平布局"};

// Booleans match exactly: "True" or "1" read as false.
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";

// An absent property and an empty value both give an empty string.
std::string PropertyOr(const Properties& properties, std::string_view key) {
    const std::string* value = FindProperty(properties, key);
    return value ? *value : std::string();
}

bool IsTrue(const Properties& properties, std::string_view key) {
    const std::string* value = FindProperty(properties, key);
    return value && *value == kTrue;
}

// The items of a drop-down: split at commas, blanks and quotation marks around each removed
// (["A", "B"] is written by hand as often as ["A","B"]).
std::vector<std::string> SplitItems(std::string_view list) {
    std::vector<std::string> items;
    if (list.empty()) return items;
    size_t start = 0;
    for (;;) {
        const size_t comma = FindByte(list, start, ',');
        // Example: `"A", "B"` gives A from the first slice, then ` "B"` trimmed to B, and the loop
        // stops with no comma left. "a,,b" keeps an empty middle item, and a trailing comma adds
        // an empty last one.
        std::string_view item = list.substr(start, comma == std::string_view::npos ? list.size() - start
                                                                                    : comma - start);
        while (!item.empty() && (item.front() == '"' || item.front() == ' ')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == '"' || item.back() == ' ')) item.remove_suffix(1);
        items.emplace_back(item);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return items;
}

// `depth` counts layout nesting from 0 at tab level. A layout at depth 16 or more is dropped
// together with its whole content.
void ReadControls(std::string_view body, int depth, std::vector<Control>* controls) {
    size_t position = 0;
    Block block;
    while (NextBlock(body, &position, &block)) {
        ControlKind kind;
        if (!KindOfKey(block.key, &kind)) continue;
        if (kind == ControlKind::HorizontalLayout && depth >= kMaxLayoutDepth) continue;
        Control control;
        control.kind = kind;
        // A layout keeps only its kind and children; its properties stay empty.
        if (kind == ControlKind::HorizontalLayout) {
            ReadControls(block.body, depth + 1, &control.children);
        } else {
            // ReadControl builds a fresh Control, so it replaces everything set above.
            control = ReadControl(kind, block.body);
        }
        controls->push_back(std::move(control));
    }
}

void AppendBool(std::string* out, std::string_view key, bool value) {
    out->append(key).append(":").append(value ? kTrue : kFalse).append(",\n");
}

// Edit's maximum length, the drop-down items and the sizes are not written from fields. They reach
// the output only through extraProps, so changing `items` or `maxLength` alone does not change the
// saved text.
void AppendControl(std::string* out, const Control& control) {
    out->append(KindKey(control.kind)).append(":{\n");
    switch (control.kind) {
    case ControlKind::Edit:
        AppendQuotedPair(out, kName, control.name);
        AppendQuotedPair(out, kInitialText, control.text);
        AppendQuotedPair(out, kHint, control.placeholder);
        AppendBool(out, kDigitsOnly, control.digitsOnly);
        break;
    case ControlKind::CheckBox:
        AppendQuotedPair(out, kName, control.name);
        AppendQuotedPair(out, kHint, control.text);
        AppendBool(out, kChecked, control.checked);
        break;
    case ControlKind::ComboBox:
        AppendQuotedPair(out, kName, control.name);
        // The index is written unquoted, as decimal.
        out->append(kSelected).append(":").append(std::to_string(control.selectedIndex)).append(",\n");
        break;
    case ControlKind::Label:
    case ControlKind::Button:
        AppendQuotedPair(out, kName, control.name);
        AppendQuotedPair(out, kShownText, control.text);
        break;
    case ControlKind::HorizontalLayout:
        // Each child closes its own block; the layout's block is closed below without extraProps.
        for (const Control& child : control.children) AppendControl(out, child);
        break;
    }
    if (control.kind != ControlKind::HorizontalLayout) out->append(control.extraProps);
    out->append("},\n");
}

}  // namespace

// An out-of-range value gives an empty key rather than failing.
const char* KindKey(ControlKind kind) {
    const auto index = static_cast<size_t>(kind);
    return index < std::size(kKindKeys) ? kKindKeys[index] : "";
}

// The comparison is exact, byte by byte, over the six keys.
bool KindOfKey(std::string_view key, ControlKind* kind) {
    for (size_t i = 0; i < std::size(kKindKeys); ++i) {
        if (key == kKindKeys[i]) {
            *kind = static_cast<ControlKind>(i);
            return true;
        }
    }
    return false;
}

// Labels, buttons and layouts have no value key.
const char* ValueKey(ControlKind kind) {
    switch (kind) {
    case ControlKind::Edit:
        return kInitialText;
    case ControlKind::CheckBox:
        return kChecked;
    case ControlKind::ComboBox:
        return kSelected;
    default:
        return nullptr;
    }
}

Control ReadControl(ControlKind kind, std::string_view body) {
    Control control;
    control.kind = kind;
    if (kind == ControlKind::HorizontalLayout) {
        // A layout read here starts its children at depth 1, the same as one read by ReadControls
        // at tab level.
        ReadControls(body, 1, &control.children);
        return control;
    }
    control.properties = ParseProperties(body);
    const Properties& properties = control.properties;
    // Every kind except a layout reads the name.
    control.name = PropertyOr(properties, kName);
    switch (kind) {
    case ControlKind::Edit:
        control.text = PropertyOr(properties, kInitialText);
        control.placeholder = PropertyOr(properties, kHint);
        control.digitsOnly = IsTrue(properties, kDigitsOnly);
        control.maxLength = PropertyOr(properties, kMaxLength);
        break;
    case ControlKind::CheckBox:
        control.text = PropertyOr(properties, kHint);
        control.checked = IsTrue(properties, kChecked);
        break;
    case ControlKind::ComboBox:
        control.items = SplitItems(PropertyOr(properties, kItems));
        control.selectedIndex = DecimalValue(PropertyOr(properties, kSelected));
        break;
    default:
        control.text = PropertyOr(properties, kShownText);
        break;
    }
    control.extraProps = GatherExtraProps(kind, properties);
    return control;
}

std::string GatherExtraProps(ControlKind kind, const Properties& properties) {
    // The tables are built once. Their order is the output order of the kept lines, and only keys
    // present are written.
    static const std::vector<const char*> kEdit = {kMaxLength, kTextSize, kHeight, kWidth};
    static const std::vector<const char*> kCheckOrButton = {kClickHandler, kTextSize, kHeight, kWidth};
    static const std::vector<const char*> kCombo = {kItems, kClickHandler};
    static const std::vector<const char*> kLabel = {kTextSize, kHeight, kWidth};
    static const std::vector<const char*> kNone;
    const std::vector<const char*>* keys = &kNone;
    switch (kind) {
    case ControlKind::Edit:
        keys = &kEdit;
        break;
    case ControlKind::CheckBox:
    case ControlKind::Button:
        keys = &kCheckOrButton;
        break;
    case ControlKind::ComboBox:
        keys = &kCombo;
        break;
    case ControlKind::Label:
        keys = &kLabel;
        break;
    case ControlKind::HorizontalLayout:
        break;
    }
    std::string extra;
    for (const char* key : *keys) {
        const std::string* value = FindProperty(properties, key);
        if (!value) continue;
        // Items are written as a bracket pair with one more "]" added, giving the `选项:[value]]`
        // form a reader expects.
        if (std::string_view(key) == kItems) {
            // The saved form closes the item list with "]]"; a reader drops the second one with
            // the next key (CleanKey).
            AppendBracketPair(&extra, key, *value + "]");
        } else if (std::string_view(key) == kClickHandler) {
            // The click handler is quoted; every other kept key is written bare.
            AppendQuotedPair(&extra, key, *value);
        } else {
            AppendPlainPair(&extra, key, *value);
        }
    }
    return extra;
}

Description ReadDescription(std::string_view whole) {
    Description description;
    // Only the text between the first "{" and the last "}" is scanned. Every block key found there
    // becomes a tab name unchecked.
    const std::string_view inner = InnerText(whole);
    size_t position = 0;
    Block block;
    while (NextBlock(inner, &position, &block)) {
        Tab tab;
        tab.name = block.key;
        // Tab controls start at depth 0, so layouts may nest 16 levels below a tab.
        ReadControls(block.body, 0, &tab.controls);
        description.tabs.push_back(std::move(tab));
    }
    return description;
}

std::string SerializeControl(const Control& control) {
    std::string out;
    AppendControl(&out, control);
    return out;
}

std::string WriteDescription(const Description& description) {
    std::string tabs;
    for (const Tab& tab : description.tabs) {
        // Tabs are written in order, each closed with "},\n" like a control block.
        tabs.append(tab.name).append(":{\n");
        for (const Control& control : tab.controls) AppendControl(&tabs, control);
        tabs.append("},\n");
    }
    return FrameDescription(tabs);
}

std::string FrameDescription(std::string_view tabsText) {
    // Example: tabsText "X" becomes "界面:\n{\nX\n}".
    std::string whole = "界面:\n{\n";
    whole.append(tabsText).append("\n}");
    return whole;
}

}  // namespace ui_description

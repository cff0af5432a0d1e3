// A script's settings description: the tabs and controls a package offers the user before the
// script runs, read from its text and written back with the user's values. Texts are bytes of the
// process's ANSI code page; the keys are Chinese words in that code page.
//
// The saved form (what the settings window writes and what every reader accepts):
//
//   界面:
//   {
//   基本设置:{                 one block per tab
//   输入框:{                   one block per control, in order
//   名称:"user",
//   初始文本:"abc",
//   提示内容:"请输入",
//   仅输入数字:false,
//   文字大小:12,               kept properties (extraProps), unchanged
//   },
//   },
//
//   }
//
// On reading only the text between the first "{" and the last "}" counts; "注释" blocks and
// unknown keys are passed over. Pure functions: no files, no windows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scripts/ui_description_scan.h"

namespace ui_description {

enum class ControlKind {
    Edit = 0,              // "输入框": single-line edit; value "初始文本"
    CheckBox = 1,          // "多选框": check box; value "选中"
    ComboBox = 2,          // "下拉框": drop-down list; value "初始选项"
    Label = 3,             // "文字框": text label
    Button = 4,            // "按钮": push button
    HorizontalLayout = 5,  // "水平布局": a wrapping row of further controls
};

// Property keys.
constexpr char kName[] = "名称";
constexpr char kInitialText[] = "初始文本";
constexpr char kHint[] = "提示内容";
constexpr char kDigitsOnly[] = "仅输入数字";
constexpr char kMaxLength[] = "最大输入长度";
constexpr char kChecked[] = "选中";
constexpr char kItems[] = "选项";
constexpr char kSelected[] = "初始选项";
constexpr char kShownText[] = "显示内容";
constexpr char kClickHandler[] = "点击响应";
constexpr char kTextSize[] = "文字大小";
constexpr char kHeight[] = "高度";
constexpr char kWidth[] = "宽度";

// The block key of a kind ("输入框", ...).
const char* KindKey(ControlKind kind);
// The kind whose block key is `key`; false for any other key.
bool KindOfKey(std::string_view key, ControlKind* kind);
// The key of the property that holds a kind's value ("初始文本", "选中", "初始选项"); nullptr for
// kinds without a value.
const char* ValueKey(ControlKind kind);

struct Control {
    ControlKind kind = ControlKind::Label;
    std::string name;         // "名称": the key under which the value is remembered
    std::string text;         // Edit: "初始文本"; CheckBox: "提示内容" (visible text);
                              // Label, Button: "显示内容"
    std::string placeholder;  // Edit: "提示内容" (grey hint)
    bool digitsOnly = false;  // Edit: "仅输入数字" is "true"
    std::string maxLength;    // Edit: "最大输入长度" as written ("" when absent); see MaxChars
    bool checked = false;     // CheckBox: "选中" is "true"
    std::vector<std::string> items;  // ComboBox: "选项" split at commas, quotation marks removed
    int selectedIndex = 0;           // ComboBox: "初始选项", 0-based
    // Properties kept for the script and written back unchanged, one line each (see
    // GatherExtraProps).
    std::string extraProps;
    std::vector<Control> children;  // HorizontalLayout only
    // Every pair of the body as read (empty for a layout): what a merge carries into saved copies.
    Properties properties;

    // The maximum number of characters of an edit; 0 when there is none.
    int MaxChars() const { return maxLength.empty() ? 0 : DecimalValue(maxLength); }
};

struct Tab {
    std::string name;
    std::vector<Control> controls;
};

struct Description {
    std::vector<Tab> tabs;
};

// Layouts nested deeper than this are passed over like unknown keys (a bound for hostile text;
// real descriptions nest one or two levels).
constexpr int kMaxLayoutDepth = 16;

// Reads a whole description. Never fails: what cannot be read is left out.
Description ReadDescription(std::string_view whole);

// One control from its kind and body (children read for a layout).
Control ReadControl(ControlKind kind, std::string_view body);

// The kept properties of a kind from its pairs, in this order, those present only:
//   Edit:     最大输入长度, 文字大小, 高度, 宽度
//   CheckBox: 点击响应, 文字大小, 高度, 宽度
//   ComboBox: 选项, 点击响应
//   Label:    文字大小, 高度, 宽度
//   Button:   点击响应, 文字大小, 高度, 宽度
// Forms: key:value,\n  —  点击响应:"value",\n  —  选项:[value]]\n (the saved form closes the item
// list with a second "]"; readers drop it with the next key)
std::string GatherExtraProps(ControlKind kind, const Properties& properties);

// The whole saved text of a description.
std::string WriteDescription(const Description& description);

// One control block as the saved form writes it, "},\n" included.
std::string SerializeControl(const Control& control);

// The whole-text frame around tab blocks: "界面:\n{\n" + tabsText + "\n}". Also turns the body of
// an older ".ui" file (tab blocks only) into a whole description.
std::string FrameDescription(std::string_view tabsText);

}  // namespace ui_description

// Builds a control tree from an XML layout (UTF-8). The root element is <Window> with the
// window's attributes and <Font> entries, followed by one root control. Types the toolkit does
// not know are asked from the window's builder callback (CSkinWindow::CreateControl); what
// still cannot be built is replaced by a plain container, so that named children survive.
// Problems (unknown tags or attributes, broken XML) are logged; building never throws.
#pragma once

#include <string>

namespace ui {

class CControlUI;
class CSkinWindow;

struct LayoutStatus {
    bool parsed = false;      // the XML was well-formed
    std::string description;  // parser message when it was not
    long offset = 0;          // byte offset of the parse error
    int problems = 0;         // unknown tags, attributes and values met while building
};

// Loads `file` from the skin and builds it; nullptr when the file is missing or holds no
// control. `window` (may be null) receives the window attributes and fonts and serves as the
// builder callback.
CControlUI* BuildLayout(const std::string& file, CSkinWindow* window, LayoutStatus* status = nullptr);
// The same from text; `sourceName` names it in the log.
CControlUI* BuildLayoutFromText(const std::string& xml, CSkinWindow* window, const std::string& sourceName,
                                LayoutStatus* status = nullptr);
// A control of a type the toolkit knows ("Button", "VerticalLayout", ...), or nullptr.
CControlUI* CreateBuiltinControl(const std::string& type);

}  // namespace ui

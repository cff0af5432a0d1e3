/*
 * Turns UTF-8 layout XML into a tree of controls. BuildLayout reads the file and passes its text
 * to BuildLayoutFromText, which parses it with pugixml and walks the elements through BuildNode
 * and BuildChildren recursively. Each control comes from the built-in type table first and from
 * the window's CreateControl second. Its attributes are converted to the ANSI code page and set
 * one by one, and only then does it receive its children. Every rejected tag, attribute or child
 * goes through Problem, which logs it and counts it in the caller's LayoutStatus, so building
 * carries on instead of stopping.
 */
#include "ui/layout_builder.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>

#include "ui/button.h"
#include "ui/code_page.h"
#include "ui/combo.h"
#include "ui/container.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/list.h"
#include "ui/log.h"
#include "ui/scrollbar.h"
#include "ui/skin.h"
#include "ui/skin_window.h"
#include "ui/text.h"

namespace ui {
namespace {

// State shared by one build. source is a reference, so a context must not outlive the call that
// made it. status is never null here because BuildLayoutFromText substitutes a local one.
struct BuildContext {
    CSkinWindow* window;
    const std::string& source;
    LayoutStatus* status;
};

// Each call adds one to the problem count. Parse errors and missing files are logged elsewhere and
// are not counted.
void Problem(BuildContext& context, const char* what, const char* tag, const char* detail) {
    ++context.status->problems;
    Log("ui: %s: <%s> %s %s", context.source.c_str(), tag, what, detail);
}

// Without a window the attributes are dropped silently and are not counted as problems.
void ApplyWindowElement(BuildContext& context, const pugi::xml_node& node) {
    if (!context.window) return;
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        if (!context.window->SetWindowAttribute(attribute.name(), code_page::Utf8ToAnsi(attribute.value()))) {
            Problem(context, "unknown or bad window attribute", node.name(), attribute.name());
        }
    }
}

// Missing attributes fall back to id -1, size 12 and no styles, and to a fixed face name when name
// is absent.
void AddFontElement(BuildContext& context, const pugi::xml_node& node) {
    if (!context.window) return;
    std::string name = node.attribute("name") ? code_page::Utf8ToAnsi(node.attribute("name").value())
                                              : std::string("微软雅黑");
    context.window->AddFont(node.attribute("id").as_int(-1), name, node.attribute("size").as_int(12),
                            node.attribute("bold").as_bool(), node.attribute("underline").as_bool(),
                            node.attribute("italic").as_bool(), node.attribute("default").as_bool());
}

CControlUI* BuildNode(BuildContext& context, const pugi::xml_node& node);

void BuildChildren(BuildContext& context, const pugi::xml_node& node, CControlUI* control) {
    // Either cast may yield null. A combo treats only ListLabelElement children specially, and any
    // other child needs the control to be a container.
    auto* container = dynamic_cast<CContainerUI*>(control);
    auto* combo = dynamic_cast<CComboUI*>(control);
    for (const pugi::xml_node& childNode : node.children()) {
        // Text, comment and other non-element nodes are skipped.
        if (childNode.type() != pugi::node_element) continue;
        if (combo && std::strcmp(childNode.name(), "ListLabelElement") == 0) {
            // Items of a drop-down list are texts with an optional user data.
            combo->AddItem(code_page::Utf8ToAnsi(childNode.attribute("text").as_string()),
                           code_page::Utf8ToAnsi(childNode.attribute("userdata").as_string()));
            // The item just added is last, so GetCount() - 1 selects it, and false keeps the
            // selection from raising an event while building. With several selected items the last
            // one wins.
            if (childNode.attribute("selected").as_bool()) combo->SelectItem(combo->GetCount() - 1, false);
            continue;
        }
        // Recursion: the child's whole subtree is built before the child is attached.
        CControlUI* child = BuildNode(context, childNode);
        if (!child) continue;
        if (container) {
            container->Add(child);
        } else {
            Problem(context, "cannot hold children:", node.name(), childNode.name());
            // The child was built with its subtree and logged, then discarded, since nothing else
            // owns it.
            delete child;
        }
    }
}

CControlUI* BuildNode(BuildContext& context, const pugi::xml_node& node) {
    std::string type = node.name();
    // Built-in types are tried first, so the window's callback can add types but cannot replace
    // these names.
    CControlUI* control = CreateBuiltinControl(type);
    if (!control && context.window) control = context.window->CreateControl(type);
    if (!control) {
        Problem(context, "unknown control type, built as a container", type.c_str(), "");
        // A plain container stands in so that the element's children are still built and attached.
        control = new CContainerUI();
    }
    // Attributes are applied in document order, before any child is added.
    for (const pugi::xml_attribute& attribute : node.attributes()) {
        if (!control->SetAttribute(attribute.name(), code_page::Utf8ToAnsi(attribute.value()))) {
            std::string detail =
                std::string(attribute.name()) + "=\"" + code_page::Utf8ToAnsi(attribute.value()) + "\"";
            Problem(context, "unknown or bad attribute", type.c_str(), detail.c_str());
        }
    }
    BuildChildren(context, node, control);
    return control;
}

}  // namespace

CControlUI* CreateBuiltinControl(const std::string& type) {
    const char* t = type.c_str();
    // Names match exactly and case-sensitively. Each match returns a new control that the caller
    // must attach or delete, and any other name returns nullptr.
    if (!std::strcmp(t, "Control")) return new CControlUI();
    if (!std::strcmp(t, "Container")) return new CContainerUI();
    if (!std::strcmp(t, "VerticalLayout")) return new CVerticalLayoutUI();
    if (!std::strcmp(t, "HorizontalLayout")) return new CHorizontalLayoutUI();
    if (!std::strcmp(t, "TileLayout")) return new CTileLayoutUI();
    if (!std::strcmp(t, "TabLayout")) return new CTabLayoutUI();
    if (!std::strcmp(t, "Label")) return new CLabelUI();
    if (!std::strcmp(t, "Text")) return new CTextUI();
    if (!std::strcmp(t, "Button")) return new CButtonUI();
    if (!std::strcmp(t, "Option")) return new COptionUI();
    if (!std::strcmp(t, "CheckBox")) return new CCheckBoxUI();
    if (!std::strcmp(t, "Edit")) return new CEditUI();
    if (!std::strcmp(t, "List")) return new CListUI();
    if (!std::strcmp(t, "ListHeader")) return new CListHeaderUI();
    if (!std::strcmp(t, "ListHeaderItem")) return new CListHeaderItemUI();
    if (!std::strcmp(t, "ListContainerElement")) return new CListContainerElementUI();
    if (!std::strcmp(t, "Combo")) return new CComboUI();
    return nullptr;
}

CControlUI* BuildLayoutFromText(const std::string& xml, CSkinWindow* window, const std::string& sourceName,
                                LayoutStatus* status) {
    LayoutStatus local;
    // A caller without a status still gets one to count into. The status is then cleared so that
    // counts from an earlier build do not carry over.
    if (!status) status = &local;
    *status = LayoutStatus();
    pugi::xml_document document;
    pugi::xml_parse_result parsed =
        document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    status->parsed = static_cast<bool>(parsed);
    // A parse error does not end the call.
    if (!parsed) {
        status->description = parsed.description();
        status->offset = static_cast<long>(parsed.offset);
        Log("ui: %s: XML error at byte %ld: %s", sourceName.c_str(), status->offset, parsed.description());
        // pugixml keeps what it read before the error; build from that.
    }
    BuildContext context{window, sourceName, status};
    pugi::xml_node top = document.document_element();
    // When no element was parsed there is no root.
    if (!top) return nullptr;
    CControlUI* root = nullptr;
    // Only a Window root carries window attributes and fonts; any other top element is itself the
    // root control.
    if (std::strcmp(top.name(), "Window") == 0) {
        ApplyWindowElement(context, top);
        for (const pugi::xml_node& node : top.children()) {
            if (node.type() != pugi::node_element) continue;
            // Fonts may come before or after the root control. The first other element becomes the
            // root, and later ones are reported and never built.
            if (std::strcmp(node.name(), "Font") == 0) {
                AddFontElement(context, node);
            } else if (!root) {
                root = BuildNode(context, node);
            } else {
                Problem(context, "second root control ignored:", top.name(), node.name());
            }
        }
    } else {
        root = BuildNode(context, top);
    }
    return root;
}

CControlUI* BuildLayout(const std::string& file, CSkinWindow* window, LayoutStatus* status) {
    std::string xml;
    // A missing file leaves the status cleared, so parsed reads false and problems reads zero.
    if (!ReadSkinFile(file, &xml)) {
        Log("ui: layout %s not found", file.c_str());
        if (status) *status = LayoutStatus();
        return nullptr;
    }
    return BuildLayoutFromText(xml, window, file, status);
}

}  // namespace ui

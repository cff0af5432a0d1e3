// The base of every control: a rectangle in a toolkit window with a name, a text, colours,
// images and size rules. Controls are created by the layout loader or by code, owned by their
// container, and drawn and fed with input by their window.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "ui/image_desc.h"
#include "ui/render.h"

namespace ui {

class CSkinWindow;
class CControlUI;

// Input handed to a control by its window.
enum class EventType {
    MouseEnter,
    MouseLeave,
    MouseMove,
    ButtonDown,
    ButtonUp,
    DblClick,
    RButtonDown,
    ScrollWheel,
    KeyDown,
    Char,
    SetFocus,
    KillFocus,
    Timer
};

struct TEventUI {
    EventType type = EventType::MouseMove;
    CControlUI* sender = nullptr;  // the control that receives the event (borrowed)
    POINT ptMouse{0, 0};           // client coordinates of the window
    WPARAM wParam = 0;             // key code, timer id, wheel direction (SB_LINEUP/SB_LINEDOWN)
    LPARAM lParam = 0;
};

// A named notify event delivered to the owning window ("click", "selectchanged", ...).
struct TNotifyUI {
    std::string type;
    CControlUI* sender = nullptr;  // borrowed; valid during the call
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    POINT ptMouse{0, 0};
};

class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    // Class name ("ControlUI") and interface lookup by the layout names ("Control", "Label", ...).
    virtual const char* GetClass() const;
    virtual void* GetInterface(const char* name);

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    virtual std::string GetText() const { return text_; }
    virtual void SetText(const std::string& text);
    const std::string& GetToolTip() const { return tooltip_; }
    void SetToolTip(const std::string& text) { tooltip_ = text; }
    const std::string& GetUserData() const { return userData_; }
    void SetUserData(const std::string& data) { userData_ = data; }
    UINT_PTR GetTag() const { return tag_; }
    void SetTag(UINT_PTR tag) { tag_ = tag; }

    // Window and parent: set when the control joins a tree (borrowed pointers).
    CSkinWindow* GetWindow() const { return window_; }
    CControlUI* GetParent() const { return parent_; }
    virtual void SetWindow(CSkinWindow* window, CControlUI* parent, bool init = true);
    // Called once the control belongs to a created window (native children are made here).
    virtual void DoInit() {}

    // Geometry. GetPos is in client coordinates of the window.
    const RECT& GetPos() const { return pos_; }
    virtual void SetPos(RECT rc);
    RECT GetPadding() const { return padding_; }
    void SetPadding(RECT rc);
    int GetFixedWidth() const { return fixedWidth_; }
    int GetFixedHeight() const { return fixedHeight_; }
    void SetFixedWidth(int cx);
    void SetFixedHeight(int cy);
    // Share of the parent's room in percent (0: none); used when no fixed size is set.
    void SetRelativeWidth(int percent);
    void SetRelativeHeight(int percent);
    int GetMinWidth() const { return minWidth_; }
    int GetMaxWidth() const { return maxWidth_; }
    int GetMinHeight() const { return minHeight_; }
    int GetMaxHeight() const { return maxHeight_; }
    void SetMinWidth(int cx) { SetAndRelayout(minWidth_, cx); }
    void SetMaxWidth(int cx) { SetAndRelayout(maxWidth_, cx); }
    void SetMinHeight(int cy) { SetAndRelayout(minHeight_, cy); }
    void SetMaxHeight(int cy) { SetAndRelayout(maxHeight_, cy); }
    // Float controls are placed by `floatPos` relative to the parent's top-left corner instead of
    // by the parent's layout.
    bool IsFloat() const { return float_; }
    void SetFloat(bool value) { SetAndRelayout(float_, value); }
    RECT GetFloatPos() const { return floatPos_; }
    void SetFloatPos(RECT rc);

    // The size the control wants in the room available: 0 in a dimension means "take a share".
    virtual SIZE EstimateSize(SIZE available);

    // State.
    bool IsVisible() const { return visible_ && internVisible_; }
    bool IsOwnVisible() const { return visible_; }
    virtual void SetVisible(bool visible = true);
    // Visibility imposed by an ancestor (a hidden container hides native child windows below it).
    virtual void SetInternVisible(bool visible = true);
    bool IsEnabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled = true);
    bool IsMouseEnabled() const { return mouseEnabled_; }
    void SetMouseEnabled(bool enabled) { mouseEnabled_ = enabled; }
    bool IsFocused() const { return focused_; }
    virtual bool IsFocusable() const { return false; }
    virtual bool IsCaptionClickable() const { return false; }  // takes clicks in the caption area
    virtual void SetFocus();

    // Look.
    Argb GetBkColor() const { return bkColor_; }
    void SetBkColor(Argb color) { SetAndRepaint(bkColor_, color); }
    void SetBorderColor(Argb color) { SetAndRepaint(borderColor_, color); }
    void SetFocusBorderColor(Argb color) { SetAndRepaint(focusBorderColor_, color); }
    void SetBorderSize(int size) { SetAndRepaint(borderSize_, size); }
    void SetBorderRound(int radius) { SetAndRepaint(borderRound_, radius); }
    const std::string& GetBkImage() const { return bkImageText_; }
    void SetBkImage(const std::string& desc);
    int GetFont() const { return font_; }
    void SetFont(int index) { SetAndRepaint(font_, index); }
    Argb GetTextColor() const { return textColor_; }
    void SetTextColor(Argb color) { SetAndRepaint(textColor_, color); }
    Argb GetDisabledTextColor() const { return disabledTextColor_; }
    void SetDisabledTextColor(Argb color) { SetAndRepaint(disabledTextColor_, color); }

    // Layout attributes by name, as in the layout files. False for an unknown attribute.
    virtual bool SetAttribute(const std::string& name, const std::string& value);
    // Applies "name1=\"v1\" name2=\"v2\"" (the layout's attribute syntax in one text).
    void ApplyAttributeList(const std::string& list);

    // Redraw the control / lay out the window again before the next paint.
    void Invalidate();
    void NeedUpdate();

    // Lookup. By name (first in tree order), by point (topmost visible, mouse-enabled control).
    virtual CControlUI* FindControl(const std::string& name);
    virtual CControlUI* FindControlAt(POINT pt);

    virtual void DoEvent(TEventUI& event);
    virtual void DoPaint(CRender& render, const RECT& paint);

protected:
    // A property that changes only how the control looks (repaint), or its size or place (the
    // window lays the controls out again).
    template <class T, class V>
    void SetAndRepaint(T& field, V&& value) {
        field = std::forward<V>(value);
        Invalidate();
    }
    template <class T, class V>
    void SetAndRelayout(T& field, V&& value) {
        field = std::forward<V>(value);
        NeedUpdate();
    }
    // The pointer entered or left the control: `hot` follows and the control is repainted. True
    // when the event was one of these two.
    bool TrackHot(const TEventUI& event, bool& hot);
    virtual void PaintBkColor(CRender& render);
    virtual void PaintBkImage(CRender& render);
    virtual void PaintStatusImage(CRender& render) { (void)render; }
    virtual void PaintText(CRender& render) { (void)render; }
    virtual void PaintBorder(CRender& render);
    HFONT FontHandle() const;  // the window's font for font_, or a default
    void Notify(const char* type, WPARAM wParam = 0, LPARAM lParam = 0);
    // Draws an image description onto the control; false when the image is missing.
    bool DrawImage(CRender& render, const std::string& desc);

    CSkinWindow* window_ = nullptr;  // borrowed: the window owns the tree
    CControlUI* parent_ = nullptr;   // borrowed: the parent owns this control
    std::string name_;
    std::string text_;
    std::string tooltip_;
    std::string userData_;
    UINT_PTR tag_ = 0;
    RECT pos_{0, 0, 0, 0};
    RECT padding_{0, 0, 0, 0};
    RECT floatPos_{0, 0, 0, 0};
    int fixedWidth_ = 0;
    int fixedHeight_ = 0;
    int relativeWidth_ = 0;
    int relativeHeight_ = 0;
    int minWidth_ = 0;
    int maxWidth_ = 9999;
    int minHeight_ = 0;
    int maxHeight_ = 9999;
    bool float_ = false;
    bool visible_ = true;
    bool internVisible_ = true;
    bool enabled_ = true;
    bool mouseEnabled_ = true;
    bool focused_ = false;
    Argb bkColor_ = 0;
    Argb borderColor_ = 0;
    Argb focusBorderColor_ = 0;
    int borderSize_ = 0;
    int borderRound_ = 0;
    std::string bkImageText_;
    ImageDesc bkImage_;
    int font_ = -1;
    Argb textColor_ = 0xFF333333;
    Argb disabledTextColor_ = 0xFFAAAAAA;
};

// Case-insensitive equality of Latin names ("Vedio" and "vedio").
bool NameEquals(const std::string& a, const std::string& b);

}  // namespace ui

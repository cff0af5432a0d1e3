#include "app/msg_queue.h"

#include <cstdlib>
#include <memory>

#include "interfaces/parent_messages.h"

namespace {

struct OutboundItem : WorkItem {
    OutboundItem(int k, std::string t) : kind(k), text(std::move(t)) {}
    int kind;
    std::string text;
};

void SendCopyData(HWND parent, HWND controller, ULONG_PTR dwData, const std::string& text) {
    COPYDATASTRUCT block = {};
    block.dwData = dwData;
    block.cbData = static_cast<DWORD>(text.size());  // without the terminating zero
    block.lpData = text.empty() ? nullptr : const_cast<char*>(text.data());
    SendMessageA(parent, WM_COPYDATA, reinterpret_cast<WPARAM>(controller), reinterpret_cast<LPARAM>(&block));
}

}  // namespace

CMsgQueue::CMsgQueue(const IParentLinkOwner& owner) : owner_(owner) {}

CMsgQueue::~CMsgQueue() {
    Stop();
}

void CMsgQueue::PostToParent(int kind, const std::string& text) {
    Append(std::make_unique<OutboundItem>(kind, text));
}

void CMsgQueue::Process(WorkItem& item) {
    const OutboundItem& outbound = static_cast<const OutboundItem&>(item);
    SendToParent(outbound.kind, outbound.text);
}

void CMsgQueue::SendToParent(int kind, const std::string& text) {
    if (kind < ParentPost::kClose || kind > ParentPost::kPlaybackStopped)
        return;  // unknown kinds are dropped
    HWND parent = parent_link::FindParentWindow();
    const HWND controller = owner_.ControllerWindow();
    if (parent != nullptr) {
        int winId = 0;
        int orderId = 0;
        owner_.CurrentIds(winId, orderId);
        const WPARAM win = static_cast<WPARAM>(static_cast<LONG_PTR>(winId));
        const WPARAM order = static_cast<WPARAM>(static_cast<LONG_PTR>(orderId));
        switch (kind) {
            case ParentPost::kClose:
                SendMessageA(parent, parent_messages::kClosed, win, static_cast<LPARAM>(atoi(text.c_str())));
                break;
            case ParentPost::kInputEvent:
                SendCopyData(parent, controller, parent_messages::kDataInputEvent, text);
                break;
            case ParentPost::kServiceRequest:
                SendCopyData(parent, controller, parent_messages::kDataServiceRequest, text);
                break;
            case ParentPost::kRestart:
                SendMessageA(parent, parent_messages::kRestartRequest, win, static_cast<LPARAM>(orderId));
                break;
            case ParentPost::kRootSwitch:
                SendMessageA(parent, parent_messages::kRootSwitch, order, 1);
                break;
            case ParentPost::kPlanSaved:
                SendMessageA(parent, parent_messages::kPlanSaved, 0, 0);
                break;
            case ParentPost::kNamingClosed:
                SendMessageA(parent, parent_messages::kNamingClosed, 0, 0);
                break;
            case ParentPost::kPlaybackStopped:
                SendMessageA(parent, parent_messages::kPlaybackStopped, order, 0);
                break;
            default:
                break;
        }
    }
    // The close notice ends the process whether or not a parent heard it.
    if (kind == ParentPost::kClose && controller != nullptr) PostMessageA(controller, WM_CLOSE, 1, 0);
}

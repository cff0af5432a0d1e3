/*
 * Runs a timer-driven thread that asks for the service time once per period and counts failed
 * attempts in a row. When that count reaches the limit, it posts kServiceTimeNotice with wParam 0,
 * and once time comes back after such a run it posts wParam 1. The constructor fills in the
 * default time source and target before the thread starts, so the first timeout always has both.
 */
#include "scripts/network_time_thread.h"

#include <mutex>
#include <utility>

#include "common/controller_window.h"
#include "common/quit_signal.h"
#include "scripts/http.h"
#include "scripts/service_answers.h"
#include "scripts/service_config.h"
#include "scripts/service_requests.h"

CGetNetworkTimeThread::CGetNetworkTimeThread(Settings settings) : settings_(std::move(settings)) {
    if (!settings_.queryTime) settings_.queryTime = &CGetNetworkTimeThread::QueryServiceTime;
    if (!settings_.target) settings_.target = &RegisteredControllerWindow;
    thread_ = base::CThread::NewThread(*this, true, settings_.firstPeriodMs, false);
    if (thread_) {
        thread_->Resume();
        thread_->Notify();
    }
}

CGetNetworkTimeThread::~CGetNetworkTimeThread() {
    if (thread_) thread_->RequestStop();
    thread_.reset();
}

int CGetNetworkTimeThread::OnThreadTimeout() {
    if (QuitSignal::IsRaised()) return -1;
    const std::string time = settings_.queryTime();
    HWND target = nullptr;
    if (!time.empty()) {
        // Posts 1 only when a run of failures had reached the limit, so a success after fewer
        // failures only resets the count.
        if (failures_ >= settings_.failureLimit && (target = settings_.target()) != nullptr)
            PostMessageA(target, kServiceTimeNotice, 1, 0);
        failures_ = 0;
    } else {
        if (failures_ < settings_.failureLimit) failures_++;  // bounded: the count only matters up to the limit
        // With the default 360 limit, the 360th failure in a row posts 0, after about 1 + 359 × 10
        // = 3591 seconds; every later failure posts 0 again.
        if (failures_ >= settings_.failureLimit && (target = settings_.target()) != nullptr)
            PostMessageA(target, kServiceTimeNotice, 0, 0);
    }
    // The first attempt comes after firstPeriodMs, and from here on the timer uses periodMs.
    thread_->SetPeriod(settings_.periodMs);
    return 0;
}

std::string CGetNetworkTimeThread::QueryServiceTime() {
    const ServiceSettings settings = ServiceSettingsOfProgram();
    std::string answer;
    unsigned code = 0;
    if (!CHttp::GetInstance().HttpGet(GetDateTimeUrl(settings.addresses.enterpriseService), answer, code,
                                      std::string(), settings.requestTimeoutMs, std::string()))
        return std::string();
    return ReadDateTime(answer);
}

void StartNetworkTimeThread() {
    static std::once_flag started;
    std::call_once(started, [] {
        // Lives until the process ends; its loop ends with the quit signal.
        new CGetNetworkTimeThread(CGetNetworkTimeThread::Settings());
    });
}

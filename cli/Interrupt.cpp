#include "cli/Interrupt.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#endif

namespace tarvek {

namespace {

// Written by a signal handler, read by the workers.
std::atomic<int> g_nSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

#ifdef _WIN32

// The numbers the C runtime gives these events, for the exit status.
constexpr int kSigHup = 1;
constexpr int kSigBreak = 21;

HANDLE g_hCleanedUp = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD nEvent)
{
    int nSignal;
    switch (nEvent) {
    case CTRL_C_EVENT:
        nSignal = SIGINT;
        break;
    case CTRL_BREAK_EVENT:
        nSignal = kSigBreak;
        break;
    default:
        nSignal = kSigHup;
        break;
    }
    int nNone = 0;
    g_nSignal.compare_exchange_strong(nNone, nSignal);
    // Once this returns, Windows ends a process whose console is closing: not before the
    // run has removed its temporary files (Windows allows some five seconds).
    if (nSignal == kSigHup && g_hCleanedUp)
        ::WaitForSingleObject(g_hCleanedUp, 5000);
    return TRUE;
}

#else

void OnSignal(int nSignal)
{
    int nNone = 0;
    g_nSignal.compare_exchange_strong(nNone, nSignal);
}

#endif

} // namespace

void CatchInterruptions()
{
#ifdef _WIN32
    g_hCleanedUp = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        ::sigaction(nSignal, &action, nullptr);
#endif
}

int GetInterruption()
{
    return g_nSignal.load(std::memory_order_relaxed);
}

std::string GetInterruptionName(int nSignal)
{
#ifdef _WIN32
    switch (nSignal) {
    case SIGINT:
        return "Ctrl+C";
    case kSigBreak:
        return "Ctrl+Break";
    default:
        return "the console closing";
    }
#else
    switch (nSignal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    case SIGPIPE:
        return "SIGPIPE";
    default:
        return "signal " + std::to_string(nSignal);
    }
#endif
}

void EndInterruption()
{
#ifdef _WIN32
    if (g_hCleanedUp)
        ::SetEvent(g_hCleanedUp);
#endif
}

} // namespace tarvek

#include "server/quitsignal.h"

#include <windows.h>

namespace orvala::server {

namespace {

void (*g_quit)() = nullptr;

// Runs on a thread the system starts for the event.
BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        if (g_quit)
            g_quit();
        // On a close the process ends when this returns: give the event
        // loop a moment to close the database.
        if (event == CTRL_CLOSE_EVENT || event == CTRL_SHUTDOWN_EVENT)
            Sleep(2000);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

bool callOnQuitRequest(void (*quit)())
{
    g_quit = quit;
    return SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
}

} // namespace orvala::server

#include "server/quitsignal.h"

#include <csignal>
#include <thread>
#include <unistd.h>

namespace orvala::server {

namespace {

int g_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: one byte into the pipe.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_pipe[1], &c, 1);
}

} // namespace

bool callOnQuitRequest(void (*quit)())
{
    if (::pipe(g_pipe) != 0)
        return false;
    // The reader lives as long as the process.
    std::thread([quit] {
        char c = 0;
        while (::read(g_pipe[0], &c, 1) < 0) {
        }
        quit();
    }).detach();
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGINT, &sa, nullptr) == 0;
}

} // namespace orvala::server

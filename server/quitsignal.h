#pragma once

// Stopping the server from outside: SIGTERM and SIGINT on POSIX systems,
// Ctrl+C, Ctrl+Break and closing the console on Windows. Each platform's
// handler sits in its own file (quitsignal_posix.cpp, quitsignal_win.cpp),
// like the socket layer; neither needs Qt.

namespace orvala::server {

// Calls `quit` once such a request comes, from a thread of its own (never
// from inside a signal handler), so it may post to the event loop.
bool callOnQuitRequest(void (*quit)());

} // namespace orvala::server

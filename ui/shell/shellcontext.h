#pragma once

namespace orvala {

class AppStore;
class ClientLog;
class CommandBridge;
class CommandCatalogue;
class SessionManager;
class ToastHost;

namespace theme {
class ThemeManager;
}

// The services every screen of the shell may use, made once by the app and
// handed down through constructors (never reached through globals).
struct ShellContext
{
    CommandBridge &bridge;
    ClientLog &log;
    SessionManager &session;
    CommandCatalogue &catalogue;
    AppStore &store;
    theme::ThemeManager &themes;
    ToastHost *toasts;
};

} // namespace orvala

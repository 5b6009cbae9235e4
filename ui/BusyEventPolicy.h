// What a window does with the events that reach it while one of its handlers runs. A flash runs
// for minutes inside one click: the window must keep answering the window system (or the desktop
// offers to kill it), yet no user input may reach a control (a second FLASH click, a keystroke),
// and nothing may close the window or end the session until the handler has ended. Every window
// front-end sorts its events into these kinds and follows this table.
#pragma once

namespace fwpak::ui {

enum class BusyEvent {
    Paint,         // the window system asks for a repaint
    System,        // other window-system traffic: activation, timers, settings, queries
    UserInput,     // mouse and keyboard aimed at the window or its controls
    CloseRequest,  // the user or another program asks the window to close
    SessionEnd,    // the desktop asks whether the session may end (log-off, shut-down)
};

enum class BusyResponse {
    Process,  // handle it as when idle
    Discard,  // drop it: it never reaches the window, not even after the handler
    Refuse,   // answer no, and tell the user why (BusyRefusalText)
};

constexpr BusyResponse WhileBusy(BusyEvent event) {
    switch (event) {
        case BusyEvent::Paint:
        case BusyEvent::System:
            return BusyResponse::Process;
        case BusyEvent::UserInput:
            return BusyResponse::Discard;
        case BusyEvent::CloseRequest:
        case BusyEvent::SessionEnd:
            return BusyResponse::Refuse;
    }
    return BusyResponse::Discard;
}

// Shown when a close request is refused while a handler runs; the desktop shows it as the reason
// why the session cannot end yet.
inline constexpr const char* BusyRefusalText =
    "Flash is in progress!\n\nThe window can't be closed until the flash has ended. "
    "Don't turn off the system while the flash is in progress!";

}  // namespace fwpak::ui

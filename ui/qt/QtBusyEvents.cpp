/*
 * Sorts a Qt event by its type alone; the busy policy then decides from the kind whether the
 * window handles, drops or refuses it.
 */
#include "ui/qt/QtBusyEvents.h"

namespace fwpak::ui::qt {

BusyEvent ClassifyWhileBusy(const QEvent& event) {
    switch (event.type()) {
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::Expose:
            return BusyEvent::Paint;
        // A close request is kept apart from user input because it is refused with a box, not
        // silently dropped.
        case QEvent::Close:
            return BusyEvent::CloseRequest;
        // Mouse, keyboard, wheel, touch and tablet input, and what the toolkit makes of it.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        // Qt reports the mouse on the title bar and frame with types of their own, so the plain
        // mouse types don't cover it.
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return BusyEvent::UserInput;
        default:
            break;
    }
    // Every type not listed above, a timer for example, counts as System.
    return BusyEvent::System;
}

}  // namespace fwpak::ui::qt

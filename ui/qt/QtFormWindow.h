// The main window's widgets, made from the window's layout table: one widget per control at the
// table's position and size, with the table's font, captions and tab order. It copies each
// control's state into its widget and turns what the user does on the widgets into the
// controls' user events.
#pragma once

#include <QFont>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ui/FlashFormLayout.h"

namespace fwpak::ui::qt {

// The window's font: the layout's "System", bold, 16-pixel characters, or the nearest sans-serif
// face of this system.
QFont FormFont();

class QtFormWindow {
  public:
    QtFormWindow();
    ~QtFormWindow();
    QtFormWindow(const QtFormWindow&) = delete;
    QtFormWindow& operator=(const QtFormWindow&) = delete;

    QWidget& Window() { return *window_; }
    // The widget of a control of the layout, by the control's name; nullptr for none.
    QWidget* Widget(const std::string& name) const;

    // Copies the control's state into its widget.
    void Mirror(const Control& control);
    // Copies it and paints the widget at once: the window's loop does not run while the
    // program's handlers do.
    void PaintNow(const Control& control);

    // Runs one user event; the message loop decides what surrounds it (exception box, quit).
    using Dispatch = std::function<void(const std::function<void()>& event)>;
    // Connects the widgets' user actions to the controls' user events, until Unbind.
    void Bind(FlashFormControls& controls, Dispatch dispatch);
    void Unbind();

  private:
    void Build();
    void ChainTabOrder();
    void ShowProgress(QWidget& bar);

    // What the progress bar last put on screen: its range and how many pixels were filled.
    struct BarLook {
        int min = 0;
        int max = 0;
        int filled = -1;
        bool operator==(const BarLook&) const = default;
    };
    BarLook shownBar_;

    std::unique_ptr<QWidget> window_;
    std::map<std::string, QWidget*> widgets_;
    std::unique_ptr<QObject> binding_;  // context of the connections made by Bind
};

}  // namespace fwpak::ui::qt

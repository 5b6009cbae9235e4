// The form layer's backend on Qt: the window's widgets, modal message boxes and the busy cursor.
#pragma once

#include <functional>
#include <string>

#include "ui/Backend.h"
#include "ui/qt/QtFormWindow.h"

class QMessageBox;

namespace fwpak::ui::qt {

class QtBackend : public Backend {
  public:
    // Plain messages carry `messageTitle` (the application's title) in their title bar.
    explicit QtBackend(std::string messageTitle);
    ~QtBackend() override;

    void Changed(const Control& control) override;
    void Repaint(const Control& control) override;
    Answer MessageBox(const std::string& text, const std::string& title, Icon icon, Buttons buttons,
                      Question question) override;
    void ShowMessage(const std::string& text) override;
    void SetCursor(Cursor cursor) override;

    QtFormWindow& Form() { return window_; }

    // Called with every box just before it opens. Tests answer the boxes through it; the
    // program sets none.
    using BoxObserver = std::function<void(QMessageBox& box)>;
    void SetBoxObserver(BoxObserver observer) { observer_ = std::move(observer); }

  private:
    int Run(QMessageBox& box);
    QWidget* BoxParent();

    QtFormWindow window_;
    std::string messageTitle_;
    BoxObserver observer_;
    bool hourglass_ = false;
};

}  // namespace fwpak::ui::qt

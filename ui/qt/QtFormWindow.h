// The main window's widgets, made from the window's layout table: one widget per control at the
// table's position and size, with the table's font, captions and tab order. It copies each
// control's state into its widget and turns what the user does on the widgets into the
// controls' user events. While a handler runs, its busy guard keeps the window answering the
// window system without letting the user act on it.
#pragma once

#include <QFont>
#include <QMessageBox>
#include <QSize>
#include <QString>
#include <QStyle>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ui/FlashFormLayout.h"
#include "ui/FormWindow.h"

namespace fwpak::ui::qt {

// The window's font: the layout's "System", bold, 16-pixel characters, or the nearest sans-serif
// face of this system. Like the bitmap face the table was made for, its characters stand in a
// 16-pixel cell, descenders included.
QFont FormFont();

// The width a text may take in a control of the window, as its style draws the control: the
// label's contents, the group box's caption beside its frame, the button's face, the drop-down's
// field.
int TextRoom(const QWidget& control);

// The window's font, made smaller where `texts` would not fit the control otherwise: every text
// the program shows stays whole and readable. (It tries fonts on a group box: where its style
// puts the caption depends on the box's font.)
QFont FittingFont(QWidget& control, const QStringList& texts);

// What a title bar takes besides its title: the window's icon and its three buttons.
inline constexpr int kTitleBarExtras = 120;

// Makes a message box wide enough for its title bar to show the whole title, measured in the
// window's font (bolder and larger than a title bar's).
void MakeRoomForTitle(QMessageBox& box);

class QtFormWindow : public FormWindow {
  public:
    QtFormWindow();
    ~QtFormWindow() override;
    QtFormWindow(const QtFormWindow&) = delete;
    QtFormWindow& operator=(const QtFormWindow&) = delete;

    QWidget& Window() { return *window_; }
    // The widget of a control of the layout, by the control's name; nullptr for none.
    QWidget* Widget(const std::string& name) const;

    // The form window (ui/FormWindow.h).
    void Mirror(const Control& control) override;
    void PaintNow(const Control& control) override;
    void Bind(FlashFormControls& controls, Dispatch dispatch) override;
    void Unbind() override;
    // The busy guard filters every event of the application while a handler runs.
    void BeginBusy() override;
    void EndBusy() override;
    bool Busy() const override { return busy_; }
    void KeepAnswering() override;
    int Refusals() const override { return refusals_; }
    bool RefusalShown() const override { return RefusalBox() != nullptr; }
    // Shows the window and runs QApplication; meanwhile the desktop may not end the session
    // while a handler runs.
    void ShowAndRun() override;
    void Quit(int exitCode) override;
    void Close() override;

    // The desktop asks whether the session may end (log-off, shut-down): not while busy.
    bool MaySessionEnd();
    // The title of the refusal box: the application's title.
    void SetMessageTitle(const QString& title) { messageTitle_ = title; }
    // The refusal box, null when none is up.
    QMessageBox* RefusalBox() const;
    // Takes the refusal box off the screen, if it is up; a later close request shows it again
    // while the handler still runs.
    void DismissRefusal();
    // Called each time a refusal is shown.
    std::function<void()> onRefusal;

  private:
    class BusyFilter;
    bool FilterWhileBusy(QObject* watched, QEvent* event);
    bool OnThisWindow(QObject* object) const;
    void RefuseClose();

    void Build();
    void ChainTabOrder();
    void ShowProgress(QWidget& bar);
    void FitText(QWidget& widget, const QStringList& texts);

    // How many pixels of the progress bar were filled when it was last shown.
    int shownFill_ = -1;

    // The fonts fitted to each control's texts, while the control keeps its size.
    struct FittedFonts {
        QSize size;
        std::map<QString, QFont> fonts;
    };
    static constexpr std::size_t kFittedFontsKept = 32;
    std::map<const QWidget*, FittedFonts> fittedFonts_;

    // The status box's style; it outlives the widgets that use it.
    std::unique_ptr<QStyle> captionStyle_;
    std::unique_ptr<QWidget> window_;
    std::map<std::string, QWidget*> widgets_;
    std::unique_ptr<QObject> binding_;  // context of the connections made by Bind

    bool busy_ = false;
    int refusals_ = 0;
    QString messageTitle_;
    std::unique_ptr<BusyFilter> busyFilter_;
    // A child of the window: destroyed before it.
    std::unique_ptr<QMessageBox> refusalBox_;
};

}  // namespace fwpak::ui::qt

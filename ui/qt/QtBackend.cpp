#include "ui/qt/QtBackend.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/qt/QtText.h"

namespace fwpak::ui::qt {

namespace {

QMessageBox::Icon ToQIcon(Icon icon) {
    switch (icon) {
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Error:
            return QMessageBox::Critical;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QtBackend::QtBackend(std::string messageTitle) : messageTitle_(std::move(messageTitle)) {
    window_.SetMessageTitle(ToQString(messageTitle_));
}

QtBackend::~QtBackend() {
    SetCursor(Cursor::Default);
}

void QtBackend::Changed(const Control& control) {
    // The progress bar paints its steps at once by itself (the sequence runs without the loop).
    window_.Mirror(control);
}

void QtBackend::Repaint(const Control& control) {
    window_.PaintNow(control);
}

// The window asks every question as it is: what it asks makes no difference to the box.
Answer QtBackend::MessageBox(const std::string& text, const std::string& title, Icon icon,
                             Buttons buttons, Question) {
    const bool yesNo = buttons == Buttons::YesNo;
    QMessageBox box(ToQIcon(icon), ToQString(title.empty() ? messageTitle_ : title),
                    ToQString(text), yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    BoxParent());
    box.setTextFormat(Qt::PlainText);
    if (yesNo) {
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    }
    const int pressed = Run(box);
    if (!yesNo) return Answer::Ok;
    // Closing the box counts as No, like every answer but Yes.
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void QtBackend::ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, ToQString(messageTitle_), ToQString(text), QMessageBox::Ok,
                    BoxParent());
    box.setTextFormat(Qt::PlainText);
    Run(box);
}

void QtBackend::SetCursor(Cursor cursor) {
    if (cursor == Cursor::Hourglass && !hourglass_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        hourglass_ = true;
    } else if (cursor == Cursor::Default && hourglass_) {
        QApplication::restoreOverrideCursor();
        hourglass_ = false;
    }
}

int QtBackend::Run(QMessageBox& box) {
    MakeRoomForTitle(box);
    // A box of the handler comes when the flash has ended or failed (the result, then the
    // restart question): the notice refusing a close is out of date and would stand on top.
    window_.DismissRefusal();
    if (observer_) observer_(box);
    return box.exec();
}

// Boxes of start-up stand on their own; later ones belong to the window.
QWidget* QtBackend::BoxParent() {
    QWidget& window = window_.Window();
    return window.isVisible() ? &window : nullptr;
}

}  // namespace fwpak::ui::qt

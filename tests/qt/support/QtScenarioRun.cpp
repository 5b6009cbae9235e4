// The window scenarios' run in the Qt window (tests/window/WindowScenarioRun.h), over the Qt
// harness: widgets found by the layout's names, boxes answered by clicks.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <map>

#include "support/QtWindowHarness.h"
#include "window/WindowScenarioRun.h"

namespace fwpak::test {
namespace {

// Qt's icons are mapped to the names the shared scenarios use. NoIcon and Information both fall to
// the default, so a scenario sees None for either.
ui::Icon IconOf(QMessageBox::Icon icon) {
    switch (icon) {
        case QMessageBox::Warning:
            return ui::Icon::Warning;
        case QMessageBox::Critical:
            return ui::Icon::Error;
        case QMessageBox::Question:
            return ui::Icon::Question;
        default:
            return ui::Icon::None;
    }
}

// Each override forwards to the one QtWindowRun in run_, and a control is looked up by name at
// each call, so no widget pointer is kept between steps.
class QtScenarioRun : public WindowScenarioRun {
  public:
    void Yes(int times) override { run_.boxes.Yes(times); }
    void No() override { run_.boxes.No(); }
    // The program talks to the transport given here, not to run_.machine. Machine() still returns
    // the harness's own machine, which sees commands only if this transport leads to it.
    int Run(std::span<const uint8_t> region, drive::Transport& transport,
            std::function<void(app::TFlashForm&)> whileShown) override {
        return run_.Run(region, transport, std::move(whileShown));
    }

    drive::sim::SimMachine& Machine() override { return run_.machine; }
    platform::FakePlatform& Platform() override { return run_.platform; }
    ui::FormWindow& Form() override { return run_.backend.Form(); }
    // The list is rebuilt from the harness's record at each call into the same member. A reference
    // to one of its elements does not survive the next call.
    const std::vector<ScenarioBox>& Boxes() override {
        boxes_.clear();
        for (const SeenBox& seen : run_.boxes.seen) {
            boxes_.push_back({seen.text, seen.title, IconOf(seen.icon), seen.yesNo,
                              seen.windowShown, seen.hourglass});
        }
        return boxes_;
    }
    bool LoopRan() override { return run_.loopRan; }
    int WindowShows() override { return run_.windowShows.shows; }

    void Click(const std::string& button) override { ClickButton(Widget(button)); }
    void ClickListEntry(const std::string& list, int row) override {
        // The qualifier is needed: inside the class the member of the same name hides the free
        // function.
        test::ClickListEntry(Widget(list), row);
    }

    std::string Text(const std::string& control) override { return TextOf(*Widget(control)); }
    std::vector<std::string> Entries(const std::string& list) override {
        QWidget* widget = Widget(list);
        return qobject_cast<QComboBox*>(widget) != nullptr ? ComboEntries(widget)
                                                           : ListEntries(widget);
    }
    // -1 stands both for nothing chosen, as Qt reports it, and for a control that is neither a
    // combo box nor a list.
    int Chosen(const std::string& list) override {
        QWidget* widget = Widget(list);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentIndex();
        if (auto* view = qobject_cast<QListWidget*>(widget)) return view->currentRow();
        return -1;
    }
    bool Shown(const std::string& control) override { return Widget(control)->isVisible(); }
    bool Enabled(const std::string& control) override { return Widget(control)->isEnabled(); }
    int Position(const std::string& bar) override {
        return qobject_cast<QProgressBar*>(Widget(bar))->value();
    }
    // Any override cursor counts here, whereas a box's hourglass flag needs the wait cursor's
    // shape.
    bool Hourglass() override { return QApplication::overrideCursor() != nullptr; }
    // Logging starts with this call, so it must come before the paints of interest. A progress bar
    // at 3 of 10 is logged as "3/10", other controls by their text. The returned reference stays
    // good when more logs are added, because the vector moves only the pointers, not the logs.
    const std::vector<std::string>& LogPaints(const std::string& control) override {
        auto log = std::make_unique<PaintLog>(*Widget(control), [](QWidget& widget) {
            if (auto* bar = qobject_cast<QProgressBar*>(&widget)) {
                return std::to_string(bar->value()) + "/" + std::to_string(bar->maximum());
            }
            return TextOf(widget);
        });
        return logs_.emplace_back(std::move(log))->painted;
    }

  private:
    QWidget* Widget(const std::string& name) { return run_.backend.Form().Widget(name); }

    // The window test comes first, so a top-level widget gives its title. A combo box gives its
    // current entry, and a kind not listed here an empty string.
    static std::string TextOf(QWidget& widget) {
        if (widget.isWindow()) return widget.windowTitle().toStdString();
        if (auto* label = qobject_cast<QLabel*>(&widget)) return label->text().toStdString();
        if (auto* group = qobject_cast<QGroupBox*>(&widget)) return group->title().toStdString();
        if (auto* button = qobject_cast<QPushButton*>(&widget)) return button->text().toStdString();
        if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
            return combo->currentText().toStdString();
        }
        return {};
    }

    QtWindowRun run_;
    std::vector<ScenarioBox> boxes_;
    // Declared after run_ and so destroyed before it: each log holds a reference to a widget of
    // the run's window.
    std::vector<std::unique_ptr<PaintLog>> logs_;
};

}  // namespace

std::unique_ptr<WindowScenarioRun> MakeWindowScenarioRun() {
    return std::make_unique<QtScenarioRun>();
}

}  // namespace fwpak::test

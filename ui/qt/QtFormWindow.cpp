#include "ui/qt/QtFormWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPaintEvent>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegion>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <vector>

#include "ui/BusyEventPolicy.h"
#include "ui/qt/QtBusyEvents.h"
#include "ui/qt/QtText.h"

namespace fwpak::ui::qt {

QFont FormFont() {
    QFont font;
    // "System" is not a face on Linux; Qt takes the next family present. The narrow faces come
    // first: the table's sizes were made for a narrow bitmap face, and the label and the drive
    // list are fixed in width.
    font.setFamilies({QString::fromLatin1(kFormFontName), QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFormFontPixels);
    font.setBold(kFormFontBold);
    while (QFontMetrics(font).height() > kFormFontPixels && font.pixelSize() > 1) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

namespace {

// Below this, a smaller face would no longer be read at a glance.
constexpr int kSmallestPixels = 9;

// The group box's caption as the style lays it out in the box's font: beside the frame's left
// edge, one cell high.
QRect CaptionPlace(const QGroupBox& box, const QString& caption) {
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = caption;
    option.textAlignment = box.alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                       &box);
}

int TextWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

// The top of the highest control in the box: the caption's descenders stay above it.
int ContentsTop(const QGroupBox& box) {
    int top = box.height();
    for (const QWidget* child : box.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        top = std::min(top, child->geometry().top());
    }
    return top;
}

bool CaptionFits(QGroupBox& box, const QFont& font, const QString& text) {
    // Where the style puts the caption depends on the box's own font: try it on the box.
    const QFont kept = box.font();
    box.setFont(font);
    const QRect place = CaptionPlace(box, text);
    box.setFont(kept);
    // The text's cell stands in the middle of the caption's place, descenders included.
    const int cell = QFontMetrics(font).height();
    const int cellBottom = place.top() + (place.height() - cell) / 2 + cell - 1;
    return place.right() < box.width() - place.left() && cellBottom < ContentsTop(box);
}

bool Fits(QWidget& control, const QFont& font, const QString& text) {
    if (auto* box = qobject_cast<QGroupBox*>(&control)) return CaptionFits(*box, font, text);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(text) <= TextRoom(control) &&
           metrics.height() <= control.contentsRect().height();
}

}  // namespace

void MakeRoomForTitle(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    const int width = TextWidth(FormFont(), box.windowTitle()) + kTitleBarExtras;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

int TextRoom(const QWidget& control) {
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        return button->style()
                   ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                   .width() -
               2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        return combo->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .width();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(&control)) {
        return box->width() - 2 * CaptionPlace(*box, QString()).left();
    }
    return control.contentsRect().width();
}

QFont FittingFont(QWidget& control, const QStringList& texts) {
    QFont font = FormFont();
    for (const QString& text : texts) {
        while (!Fits(control, font, text) && font.pixelSize() > kSmallestPixels) {
            font.setPixelSize(font.pixelSize() - 1);
        }
    }
    return font;
}

namespace {

// The part of the bar's width that its value fills, in pixels.
int FilledPixels(const QProgressBar& bar) {
    const qint64 span = qint64(bar.maximum()) - bar.minimum();
    const qint64 done = qint64(bar.value()) - bar.minimum();
    return span > 0 ? static_cast<int>(done * bar.width() / span) : 0;
}

// The window's progress bar. Qt's bar paints some changes of its value at once by itself (those
// that reach either end); it remembers what it painted last, so that the window does not paint
// the same again.
class FormProgressBar : public QProgressBar {
  public:
    using QProgressBar::QProgressBar;
    // The pixels filled when it was last painted; -1 before its first paint.
    int PaintedFill() const { return paintedFill_; }

  protected:
    void paintEvent(QPaintEvent* event) override {
        paintedFill_ = FilledPixels(*this);
        QProgressBar::paintEvent(event);
    }

  private:
    int paintedFill_ = -1;
};

// The window's status box. It remembers the caption, font and state it last painted whole, so
// that a repaint asked for after something else painted it (a paint paints all that changed in
// the window) does not paint it again.
class FormGroupBox : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;
    // Whether what it shows now was painted since it last changed.
    bool Shown() const { return painted_ && *painted_ == Current(); }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QGroupBox::paintEvent(event);
        if ((QRegion(rect()) - event->region()).isEmpty()) painted_ = Current();
    }

  private:
    struct Look {
        QString title;
        QFont font;
        bool enabled = true;
        bool operator==(const Look&) const = default;
    };
    Look Current() const { return {title(), font(), isEnabled()}; }

    std::optional<Look> painted_;
};

// The status box's style: the application's, with the caption's cell at the top of the box,
// where a Win32 group box puts it and where the layout table leaves it room (its children begin
// one cell below the box's top). Styles that put the caption lower and add a margin around it
// (Fusion: one pixel down, one above and below the cell) would push its descenders into the
// progress bar, and the caption would have to be drawn smaller than the other controls' texts.
class CaptionAtTopStyle : public QProxyStyle {
  public:
    CaptionAtTopStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        QRect place = QProxyStyle::subControlRect(control, option, part, widget);
        if (control == CC_GroupBox && part == SC_GroupBoxLabel) {
            place.moveTop(0);
            place.setHeight(option->fontMetrics.height());
        }
        return place;
    }
};

QWidget* MakeWidget(ControlKind kind, QWidget* parent) {
    switch (kind) {
        case ControlKind::Form:
            return new QWidget(parent);
        case ControlKind::Panel: {
            auto* panel = new QFrame(parent);
            panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
            return panel;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(parent);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::ComboBox:
            // A list to choose from, without an edit field: the entries are the only valid
            // choices, so typed text could only ever select one of them or none.
            return new QComboBox(parent);
        case ControlKind::FileListBox: {
            auto* list = new QListWidget(parent);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            return list;
        }
        case ControlKind::GroupBox:
            return new FormGroupBox(parent);
        case ControlKind::ProgressBar: {
            auto* bar = new FormProgressBar(parent);
            bar->setTextVisible(false);
            // An empty bar is a groove in the face colour, not a white field to type into.
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Button));
            bar->setPalette(palette);
            return bar;
        }
        case ControlKind::Button:
            return new QPushButton(parent);
    }
    return new QWidget(parent);
}

QRect ToQRect(const Rect& rect) {
    return {rect.left, rect.top, rect.width, rect.height};
}

QStringList ToQStrings(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const auto& text : texts) list.push_back(ToQString(text));
    return list;
}

void MirrorComboBox(const ui::ComboBox& control, QComboBox& widget) {
    const QSignalBlocker block(widget);
    const QStringList items = ToQStrings(control.Items());
    QStringList shown;
    for (int i = 0; i < widget.count(); ++i) shown.push_back(widget.itemText(i));
    if (shown != items) {
        widget.clear();
        widget.addItems(items);
    }
    widget.setCurrentIndex(control.ItemIndex());
}

void MirrorFileList(const ui::FileListBox& control, QListWidget& widget) {
    const QSignalBlocker block(widget);
    const QSignalBlocker blockSelection(widget.selectionModel());
    const QStringList items = ToQStrings(control.Items());
    QStringList shown;
    for (int i = 0; i < widget.count(); ++i) shown.push_back(widget.item(i)->text());
    if (shown != items) {
        widget.clear();
        widget.addItems(items);
    }
    widget.clearSelection();
    widget.setCurrentRow(control.ItemIndex());
    widget.viewport()->update();
}

void MirrorProgressBar(const ui::ProgressBar& control, QProgressBar& widget) {
    // An empty range would make Qt's bar an endless busy animation.
    const int max = std::max(control.Max(), control.Min() + 1);
    widget.setRange(control.Min(), max);
    widget.setValue(control.Position());
}

}  // namespace

QtFormWindow::QtFormWindow() {
    Build();
}

// Sees every event of the application while a handler runs.
class QtFormWindow::BusyFilter : public QObject {
  public:
    explicit BusyFilter(QtFormWindow& window) : window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        return window_.FilterWhileBusy(watched, event);
    }

  private:
    QtFormWindow& window_;
};

QtFormWindow::~QtFormWindow() {
    if (busyFilter_) QCoreApplication::instance()->removeEventFilter(busyFilter_.get());
    Unbind();
}

void QtFormWindow::Build() {
    const auto& layout = FlashFormLayout();
    for (const ControlPlacement& placement : layout) {
        if (placement.parent == nullptr) {
            window_.reset(MakeWidget(placement.kind, nullptr));
            window_->setObjectName(QString::fromLatin1(placement.name));
            window_->setFont(FormFont());
            widgets_[placement.name] = window_.get();
            continue;
        }
        QWidget* widget = MakeWidget(placement.kind, Widget(placement.parent));
        widget->setObjectName(QString::fromLatin1(placement.name));
        // Each control its own font: a caption made smaller to fit shrinks no other control.
        widget->setFont(FormFont());
        widget->setGeometry(ToQRect(placement.rect));
        if (placement.kind == ControlKind::GroupBox) {
            if (!captionStyle_) captionStyle_ = std::make_unique<CaptionAtTopStyle>();
            widget->setStyle(captionStyle_.get());
        }
        widgets_[placement.name] = widget;
    }

    // The window sizes itself to its contents; it keeps the table's place on the screen.
    QRect contents;
    for (const ControlPlacement& placement : layout) {
        if (placement.parent != nullptr &&
            window_->objectName() == QLatin1String(placement.parent)) {
            contents |= ToQRect(placement.rect);
        }
    }
    const Rect& place = layout.front().rect;
    window_->move(place.left, place.top);
    window_->setFixedSize(contents.right() + 1, contents.bottom() + 1);
    ChainTabOrder();
}

// Tab order: depth first through the layout, siblings by their tab order; controls with a
// negative tab order (the label) take no focus.
void QtFormWindow::ChainTabOrder() {
    const auto& layout = FlashFormLayout();
    std::vector<QWidget*> chain;
    std::function<void(const char*)> visit = [&](const char* parent) {
        std::vector<const ControlPlacement*> children;
        for (const ControlPlacement& placement : layout) {
            if (placement.parent != nullptr && std::string(placement.parent) == parent &&
                placement.tabOrder >= 0) {
                children.push_back(&placement);
            }
        }
        std::stable_sort(children.begin(), children.end(),
                         [](const ControlPlacement* a, const ControlPlacement* b) {
                             return a->tabOrder < b->tabOrder;
                         });
        for (const ControlPlacement* child : children) {
            QWidget* widget = Widget(child->name);
            if (widget->focusPolicy() & Qt::TabFocus) chain.push_back(widget);
            visit(child->name);
        }
    };
    visit(layout.front().name);
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QWidget* QtFormWindow::Widget(const std::string& name) const {
    const auto found = widgets_.find(name);
    return found == widgets_.end() ? nullptr : found->second;
}

void QtFormWindow::Mirror(const Control& control) {
    QWidget* widget = Widget(control.Name());
    if (widget == nullptr) return;
    if (widget == window_.get()) {
        // The message loop shows the window; start-up may change its caption before.
        window_->setWindowTitle(ToQString(control.Caption()));
        return;
    }
    widget->setEnabled(control.Enabled());
    widget->setHidden(!control.Visible());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(ToQString(control.Caption()));
        FitText(*label, {label->text()});
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(LiteralCaption(control.Caption()));
        FitText(*group, {ToQString(control.Caption())});
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(LiteralCaption(control.Caption()));
        FitText(*button, {ToQString(control.Caption())});
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (const auto* state = dynamic_cast<const ui::ComboBox*>(&control)) {
            MirrorComboBox(*state, *combo);
            FitText(*combo, ToQStrings(state->Items()));
        }
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        if (const auto* state = dynamic_cast<const ui::FileListBox*>(&control)) {
            MirrorFileList(*state, *list);
        }
    } else if (auto* bar = qobject_cast<QProgressBar*>(widget)) {
        if (const auto* state = dynamic_cast<const ui::ProgressBar*>(&control)) {
            MirrorProgressBar(*state, *bar);
            ShowProgress(*bar);
        }
    }
}

// The bar is painted at once whenever what it shows changes: the pixels its value fills (a new
// range that fills as many shows nothing new). A build steps it once per KB of the program file,
// thousands of times, while it moves only a few hundred pixels: the steps that change no pixel
// are not painted, and what Qt's bar painted by itself is not painted again.
void QtFormWindow::ShowProgress(QWidget& widget) {
    auto* bar = dynamic_cast<FormProgressBar*>(&widget);
    if (bar == nullptr) return;
    const int filled = FilledPixels(*bar);
    if (filled == shownFill_ || !bar->isVisible()) return;
    shownFill_ = filled;
    if (bar->PaintedFill() != filled) bar->repaint();
    KeepAnswering();
}

// Fitting measures every text in each size it tries. The texts of a control come back (a status
// caption is set, then painted; each build shows the same two), and the controls keep their size:
// the font found for a control's texts at its size is kept.
void QtFormWindow::FitText(QWidget& widget, const QStringList& texts) {
    FittedFonts& fitted = fittedFonts_[&widget];
    if (fitted.size != widget.size()) {
        fitted.fonts.clear();
        fitted.size = widget.size();
    }
    const QString key = texts.join(QChar(u'\n'));
    auto found = fitted.fonts.find(key);
    if (found == fitted.fonts.end()) {
        if (fitted.fonts.size() >= kFittedFontsKept) fitted.fonts.clear();
        found = fitted.fonts.emplace(key, FittingFont(widget, texts)).first;
    }
    if (widget.font() != found->second) widget.setFont(found->second);
}

void QtFormWindow::PaintNow(const Control& control) {
    Mirror(control);
    QWidget* widget = Widget(control.Name());
    if (widget == nullptr || !widget->isVisible()) return;
    // The bar was painted by Mirror when what it shows changed, and shows it still: painting it
    // again would paint the form, the panel and the group box behind it once more for nothing.
    if (qobject_cast<QProgressBar*>(widget) != nullptr) return;
    // A status box the bar's paint painted with it (set, then the bar moved) shows it already.
    if (auto* box = dynamic_cast<FormGroupBox*>(widget); box != nullptr && box->Shown()) {
        KeepAnswering();
        return;
    }
    widget->repaint();
    KeepAnswering();
}

void QtFormWindow::Bind(FlashFormControls& controls, Dispatch dispatch) {
    Unbind();
    binding_ = std::make_unique<QObject>();
    QObject* context = binding_.get();

    auto* combo = qobject_cast<QComboBox*>(Widget(controls.ComboBox.Name()));
    QObject::connect(combo, &QComboBox::activated, context, [&controls, dispatch](int index) {
        dispatch([&controls, index] { controls.ComboBox.UserSelect(index); });
    });

    // A file is chosen when the user selects it, by mouse or keyboard; giving the list the
    // focus only moves its cursor and chooses nothing.
    auto* list = qobject_cast<QListWidget*>(Widget(controls.FileListBox1.Name()));
    QObject::connect(list, &QListWidget::itemSelectionChanged, context,
                     [this, list, &controls, dispatch] {
                         const auto selected = list->selectedItems();
                         if (selected.isEmpty()) {
                             // Deselecting does not unchoose the file: show it chosen again.
                             Mirror(controls.FileListBox1);
                             return;
                         }
                         const int row = list->row(selected.front());
                         dispatch([&controls, row] { controls.FileListBox1.UserClick(row); });
                     });

    auto* button = qobject_cast<QPushButton*>(Widget(controls.FlashButton.Name()));
    QObject::connect(button, &QPushButton::clicked, context, [&controls, dispatch] {
        dispatch([&controls] { controls.FlashButton.UserClick(); });
    });
}

void QtFormWindow::Unbind() {
    binding_.reset();
}

void QtFormWindow::ShowAndRun() {
    const QMetaObject::Connection sessionEnd = QObject::connect(
        qApp, &QGuiApplication::commitDataRequest, [this](QSessionManager& manager) {
            if (MaySessionEnd()) return;
            manager.allowsInteraction();
            manager.cancel();
        });
    window_->show();
    QApplication::exec();
    QObject::disconnect(sessionEnd);
}

void QtFormWindow::Quit(int exitCode) {
    QCoreApplication::exit(exitCode);
}

void QtFormWindow::Close() {
    window_->close();
}

// --- the busy guard ---

void QtFormWindow::BeginBusy() {
    if (busy_) return;
    busy_ = true;
    if (!busyFilter_) busyFilter_ = std::make_unique<BusyFilter>(*this);
    QCoreApplication::instance()->installEventFilter(busyFilter_.get());
}

void QtFormWindow::EndBusy() {
    if (!busy_) return;
    // Input that arrived during the handler's last step is dropped too, never delivered late.
    KeepAnswering();
    busy_ = false;
    QCoreApplication::instance()->removeEventFilter(busyFilter_.get());
    // The refusal is moot now: the window may be closed.
    DismissRefusal();
}

void QtFormWindow::DismissRefusal() {
    if (refusalBox_) refusalBox_->hide();
}

void QtFormWindow::KeepAnswering() {
    if (!busy_) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool QtFormWindow::MaySessionEnd() {
    if (!busy_ || WhileBusy(BusyEvent::SessionEnd) != BusyResponse::Refuse) return true;
    RefuseClose();
    return false;
}

QMessageBox* QtFormWindow::RefusalBox() const {
    return refusalBox_ && refusalBox_->isVisible() ? refusalBox_.get() : nullptr;
}

// The window and its widgets, and the window system's window behind it. The boxes a handler
// shows are windows of their own and take their input as usual.
bool QtFormWindow::OnThisWindow(QObject* object) const {
    if (auto* widget = qobject_cast<QWidget*>(object)) return widget->window() == window_.get();
    if (auto* window = qobject_cast<QWindow*>(object)) return window == window_->windowHandle();
    return false;
}

bool QtFormWindow::FilterWhileBusy(QObject* watched, QEvent* event) {
    if (!busy_ || !OnThisWindow(watched)) return false;
    switch (WhileBusy(ClassifyWhileBusy(*event))) {
        case BusyResponse::Process:
            return false;
        case BusyResponse::Discard:
            return true;
        case BusyResponse::Refuse:
            event->ignore();
            RefuseClose();
            return true;
    }
    return true;
}

// A box beside the window, not a modal one: the handler goes on while it is up.
void QtFormWindow::RefuseClose() {
    ++refusals_;
    if (!refusalBox_) {
        refusalBox_ = std::make_unique<QMessageBox>(QMessageBox::Warning, messageTitle_,
                                                    QString::fromLatin1(BusyRefusalText),
                                                    QMessageBox::Ok, window_.get());
        refusalBox_->setWindowModality(Qt::NonModal);
        MakeRoomForTitle(*refusalBox_);
    }
    refusalBox_->show();
    refusalBox_->raise();
    if (onRefusal) onRefusal();
}

}  // namespace fwpak::ui::qt

/*
 * Keeps the state of the form's controls and reports each change to the backend. A setter stores
 * its values first and calls Changed() last, so the backend reads finished state. The lists' user
 * methods make the same change and then raise the handler, which therefore sees the new selection;
 * SetItemIndex called by the program raises none.
 */
#include "ui/Controls.h"

#include <algorithm>
#include <system_error>

#include "platform/PathText.h"
#include "platform/Platform.h"
#include "ui/FileMask.h"

namespace fwpak::ui {

Control::Control(Backend& backend, std::string name, ControlKind kind, Rect rect, Control* parent)
    : backend_(backend), name_(std::move(name)), kind_(kind), rect_(rect), parent_(parent) {}

void Control::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    Changed();
}

void Control::SetVisible(bool visible) {
    visible_ = visible;
    Changed();
}

void Control::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Changed();
}

// --- ComboBox ---

void ComboBox::Add(std::string item) {
    items_.push_back(std::move(item));
    Changed();
}

void ComboBox::Insert(int index, std::string item) {
    if (index < 0 || index > Count()) return;
    items_.insert(items_.begin() + index, std::move(item));
    // An item put at or before the selected one pushes it back: with index 2 selected, Insert(2,
    // x) makes it 3 and the same item stays selected. With none selected, -1 is below every valid
    // index and stays.
    if (itemIndex_ >= index) ++itemIndex_;
    Changed();
}

void ComboBox::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    // Deleting the selected item leaves none selected; deleting an earlier one moves the index
    // down with its item, so Delete(0) turns 3 into 2.
    if (itemIndex_ == index) {
        itemIndex_ = -1;
    } else if (itemIndex_ > index) {
        --itemIndex_;
    }
    Changed();
}

void ComboBox::Clear() {
    items_.clear();
    itemIndex_ = -1;
    text_.clear();
    Changed();
}

void ComboBox::SetItemIndex(int index) {
    itemIndex_ = (index >= 0 && index < Count()) ? index : -1;
    text_ = itemIndex_ >= 0 ? items_[static_cast<std::size_t>(itemIndex_)] : std::string();
    Changed();
}

void ComboBox::UserSelect(int index) {
    SetItemIndex(index);
    if (OnChange) OnChange();
}

void ComboBox::UserType(const std::string& text) {
    // The comparison is exact, case included, and the first of equal items wins. Text that matches
    // nothing is still kept, with index -1.
    const auto found = std::find(items_.begin(), items_.end(), text);
    itemIndex_ = found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
    text_ = text;
    Changed();
    if (OnChange) OnChange();
}

// --- FileListBox ---

FileListBox::FileListBox(Backend& backend, std::string name, Rect rect, Control* parent,
                         platform::Platform& platform)
    : Control(backend, std::move(name), ControlKind::FileListBox, rect, parent),
      platform_(platform) {}

void FileListBox::SetDirectory(const std::filesystem::path& directory) {
    directory_ = directory;
    Read();
}

void FileListBox::SetMask(const std::string& mask) {
    mask_ = mask;
    Read();
}

void FileListBox::Read() {
    // The old index would point at some other file in the new list, so each read drops the
    // selection.
    items_.clear();
    itemIndex_ = -1;
    if (!directory_.empty()) {
        platform_.SetCurrentDirectory(directory_);
        std::error_code error;
        // With the error code, a directory that can't be opened gives an empty range instead of an
        // exception, and the list stays empty.
        for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
            std::error_code kindError;
            if (!entry.is_regular_file(kindError)) continue;
            const std::string name = platform::PathToText(entry.path().filename());
            if (MatchesMask(name, mask_)) items_.push_back(name);
        }
        // Directory iteration has no fixed order. Sorting compares bytes, so "B.bin" comes before
        // "a.bin".
        std::sort(items_.begin(), items_.end());
    }
    Changed();
}

void FileListBox::SetItemIndex(int index) {
    itemIndex_ = (index >= 0 && index < static_cast<int>(items_.size())) ? index : -1;
    Changed();
}

std::string FileListBox::FileName() const {
    if (itemIndex_ < 0) return {};
    return platform::PathToText(
        directory_ / platform::PathFromText(items_[static_cast<std::size_t>(itemIndex_)]));
}

void FileListBox::UserClick(int index) {
    SetItemIndex(index);
    if (OnClick) OnClick();
}

// --- ProgressBar ---

void ProgressBar::SetMin(int value) {
    min_ = value;
    position_ = std::max(position_, min_);
    Changed();
}

void ProgressBar::SetMax(int value) {
    max_ = value;
    position_ = std::min(position_, max_);
    Changed();
}

void ProgressBar::SetPosition(int value) {
    // std::clamp needs its lower bound not above its upper one, hence the inner max: with min 10
    // and max 5 the position becomes 10.
    position_ = std::clamp(value, min_, std::max(min_, max_));
    Changed();
}

void ProgressBar::SetStep(int value) {
    step_ = value;
    Changed();
}

void ProgressBar::StepIt() {
    // With the default range and step, a step from 95 asks for 105 and ends at 100.
    SetPosition(position_ + step_);
}

// --- Button ---

void Button::UserClick() {
    if (Enabled() && Visible() && OnClick) OnClick();
}

}  // namespace fwpak::ui

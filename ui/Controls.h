// The controls of our form layer. Each keeps its own state (caption, items, selection,
// position, enabled, visible) and forwards every change to the backend.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui/Backend.h"

namespace fwpak::platform {
class Platform;
}

namespace fwpak::ui {

enum class ControlKind { Form, Panel, Label, ComboBox, FileListBox, GroupBox, ProgressBar, Button };

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class Control {
  public:
    Control(Backend& backend, std::string name, ControlKind kind, Rect rect, Control* parent);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    ControlKind Kind() const { return kind_; }
    const Rect& Bounds() const { return rect_; }
    const Control* Parent() const { return parent_; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }

    // Paint the control's current state at once.
    void Repaint() { backend_.Repaint(*this); }

  protected:
    void Changed() { backend_.Changed(*this); }
    Backend& backend_;

  private:
    std::string name_;
    ControlKind kind_;
    Rect rect_;
    Control* parent_;
    std::string caption_;
    bool visible_ = true;
    bool enabled_ = true;
    int tabOrder_ = 0;
};

// A drop-down list with an edit field.
class ComboBox : public Control {
  public:
    using Control::Control;

    const std::vector<std::string>& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }
    void Add(std::string item);
    void Insert(int index, std::string item);  // index outside 0..Count() is ignored
    void Delete(int index);                    // index outside the list is ignored
    void Clear();

    // -1 for none; an index outside the list selects none.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    // The edit field's text: the selected item's text, or what was typed.
    const std::string& Text() const { return text_; }

    std::function<void()> OnChange;

    // What the user does; each raises OnChange as the window's list does.
    void UserSelect(int index);
    // Typed text selects the item it equals, or none.
    void UserType(const std::string& text);

  private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
    std::string text_;
};

// The file list of a directory, filtered by a mask of ';'-separated wildcard patterns. Reading
// the directory makes it the process's current directory, as the window's file list does.
class FileListBox : public Control {
  public:
    FileListBox(Backend& backend, std::string name, Rect rect, Control* parent,
                platform::Platform& platform);

    const std::filesystem::path& Directory() const { return directory_; }
    void SetDirectory(const std::filesystem::path& directory);
    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& mask);

    const std::vector<std::string>& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    // Full path of the selected file; empty when none is selected.
    std::string FileName() const;

    std::function<void()> OnClick;
    void UserClick(int index);

  private:
    void Read();

    platform::Platform& platform_;
    std::filesystem::path directory_;
    std::string mask_ = "*.*";
    std::vector<std::string> items_;
    int itemIndex_ = -1;
};

class ProgressBar : public Control {
  public:
    using Control::Control;

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    int Step() const { return step_; }
    void SetMin(int value);
    void SetMax(int value);
    void SetPosition(int value);  // kept within Min()..Max()
    void SetStep(int value);
    void StepIt();  // position += step, kept within the range

  private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int step_ = 10;
};

class Button : public Control {
  public:
    using Control::Control;
    std::function<void()> OnClick;
    // A click reaches the handler only while the button is enabled and visible.
    void UserClick();
};

}  // namespace fwpak::ui

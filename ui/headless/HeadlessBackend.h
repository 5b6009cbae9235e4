// The tests' front-end: answers message boxes from a script, records every text shown, every
// immediate repaint, every progress-bar state and cursor change. Nothing waits.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ui/Backend.h"
#include "ui/Controls.h"

namespace fwpak::ui {

struct ShownMessage {
    bool plain = false;  // a plain message (ShowMessage) rather than a message box
    std::string text;
    std::string title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer answer = Answer::Ok;
    Question question = Question::Plain;  // what the box asks, as its caller said
};

struct ProgressState {
    int min = 0;
    int max = 0;
    int position = 0;
    int step = 0;
    bool operator==(const ProgressState&) const = default;
};

class HeadlessBackend : public Backend {
  public:
    // Answers for the coming Yes/No boxes, in order. When the script is empty a Yes/No box is
    // answered No, the safe answer.
    void Answer(ui::Answer answer) { script_.push_back(answer); }
    void AnswerYes(int times = 1) {
        for (int i = 0; i < times; ++i) Answer(ui::Answer::Yes);
    }

    void Changed(const Control& control) override;
    void Repaint(const Control& control) override;
    ui::Answer MessageBox(const std::string& text, const std::string& title, Icon icon,
                          Buttons buttons, Question question) override;
    void ShowMessage(const std::string& text) override;
    void SetCursor(Cursor cursor) override { cursors.push_back(cursor); }

    // Every message box and plain message, in order.
    std::vector<ShownMessage> shown;
    // Captions of GroupBox2 as repainted at once, in order.
    std::vector<std::string> statusCaptions;
    // Distinct progress-bar states, in order.
    std::vector<ProgressState> progress;
    std::vector<Cursor> cursors;
    // Every event in order, one line each: "box: ...", "message: ...", "status: ...".
    std::vector<std::string> events;

    std::vector<std::string> Texts() const;

  private:
    std::deque<ui::Answer> script_;
};

}  // namespace fwpak::ui

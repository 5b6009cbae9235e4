// A message box that does not stop the caller: it runs on a thread of its own, so the window's
// thread goes on with its handler (a flash) while the box waits for OK. One box at a time.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "ui/win32/Win32Api.h"

namespace fwpak::ui::win32 {

class SideBox {
  public:
    SideBox() = default;
    ~SideBox() { Close(); }
    SideBox(const SideBox&) = delete;
    SideBox& operator=(const SideBox&) = delete;

    // Shows the box unless one is up already; returns whether it opened a new one.
    bool Show(const std::string& text, const std::string& title, UINT style);
    bool Open() const { return open_; }
    // Closes the box if it is up (as if OK was pressed) and waits for its thread.
    void Close();

  private:
    void Run(std::string text, std::string title, UINT style);
    static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam);

    std::thread thread_;
    std::atomic<bool> open_{false};
    std::mutex mutex_;  // guards box_ and closing_
    HWND box_ = nullptr;
    bool closing_ = false;
};

}  // namespace fwpak::ui::win32

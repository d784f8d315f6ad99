#pragma once

#include <functional>

class QFileDialog;

// Calls open, which shows a modal file dialog and waits for it; once the dialog shows, hands it to read and then
// cancels it. False when no file dialog showed.
bool ReadModalFileDialog(const std::function<void()>& open, const std::function<void(QFileDialog&)>& read);

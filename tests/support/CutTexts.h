#pragma once

#include <QStringList>

class QWidget;

// The texts a window shows cut off: each visible label, check box, radio button, push or tool button, group box
// title and edit field (spin boxes and time editors included) whose text needs more room than its control gives
// it, as "<class> <object name> "<text>": needs W x H, has W x H". Empty when every text can be read whole.
// Measures with each control's own font and style, as they paint.
QStringList CutTexts(const QWidget* window);

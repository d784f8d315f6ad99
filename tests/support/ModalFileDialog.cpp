/*
 * A 10 ms timer, run by the dialog's own event loop while open() blocks, finds the dialog, passes
 * it on and rejects it.
 */
#include "ModalFileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

bool ReadModalFileDialog(const std::function<void()>& open, const std::function<void(QFileDialog&)>& read)
{
    bool shown = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped first, so that events processed inside read cannot enter this handler again.
        timer.stop();
        shown = true;
        read(*dialog);
        dialog->reject();
    });
    timer.start(10);
    open();
    return shown;
}

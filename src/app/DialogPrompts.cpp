/*
 * Each call builds its dialog on the stack, blocks in exec() until the user closes it, and turns
 * the result into a plain value. Nothing is kept between calls.
 */
#include "DialogPrompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

UserPrompts::Answer DialogPrompts::Confirm(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Non"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Escape or closing the box counts as a click on this button, so leaving without a choice
    // gives Cancel, not No.
    box.setEscapeButton(cancel);
    box.exec();
    // The buttons are custom ones, so the answer is found by comparing pointers and not from the
    // value of exec().
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no)
        return Answer::No;
    return Answer::Cancel;
}

void DialogPrompts::ShowError(QWidget* parent, const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

QStringList DialogPrompts::OpenFiles(QWidget* parent, const QStringList& nameFilters)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setNameFilters(nameFilters);
    // A dismissed dialog gives an empty list, so callers need no separate flag for it.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

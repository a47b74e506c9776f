// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Modal dialogs are answered, not avoided: the real message box, print dialog or file dialog runs,
// and the test presses its buttons once it is up.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTimer>
#include <functional>

// Runs answer on the next modal dialog of type Dialog once it is up. Gives up after ten seconds,
// so that a dialog that never comes fails its test instead of answering a later one; deleting
// owner (when given) gives up at once.
template <typename Dialog>
void whenModal(const std::function<void(Dialog*)>& answer, QObject* owner = nullptr)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, tries = 0]() mutable {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && ++tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (dialog)
            answer(dialog);
    });
    timer->start();
}

// The visible button of the dialog's button box with that role, or null.
inline QAbstractButton* buttonWithRole(QDialog* dialog, QDialogButtonBox::ButtonRole role)
{
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == role && button->isVisible())
                return button;
    return nullptr;
}

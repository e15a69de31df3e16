#include "platform/modal.h"

#include <QApplication>
#include <QDialog>

namespace platform {

bool endModalDialogs()
{
    bool ended = false;
    // Bounded: a modal widget that is not a dialog, or one that refuses to
    // close, ends the loop.
    for (int i = 0; i < 32; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            break;
        dialog->reject();
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
        ended = true;
    }
    return ended;
}

} // namespace platform

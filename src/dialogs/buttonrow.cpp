#include "dialogs/buttonrow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "dialogs/help.h"

QHBoxLayout* MakeButtonRow(QDialog* dialog, std::uint16_t dialogId, std::uint16_t okOffset, const ButtonRowTexts& texts,
                           const WINDATA* pvw)
{
    const auto button = [&](const char* text, int offset) {
        auto* b = new QPushButton(text);
        b->setObjectName(QString::number(dialogId + okOffset + offset));
        return b;
    };
    auto* ok = button(texts.ok, 0);
    ok->setDefault(true);
    auto* cancel = button(texts.cancel, 1);
    auto* help = button(texts.help, 2);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    InstallDialogHelp(dialog, dialogId, pvw, help);
    auto* row = new QHBoxLayout;
    row->addWidget(help);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// Settings and reception records for a dialog opened on its own, and helpers
// that act on its widgets as a user would.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "modal_watcher.h"
#include "records/globals.h"

class DialogTest : public ::testing::Test {
protected:
    std::unique_ptr<SAVDATA> settings = std::make_unique<SAVDATA>();
    std::unique_ptr<FAXDATA> fax = std::make_unique<FAXDATA>();
    WINDATA window{};

    void SetUp() override
    {
        AllowModalLoops(); // message boxes must run their loops
        SetDefaultSettings(*settings);
        ps = settings.get();
        px = fax.get();
        fGlob11025 = fGlob22050 = fGlob44100 = fGlob16Bit = true;
    }
    void TearDown() override
    {
        ps = nullptr;
        px = nullptr;
        fGlob11025 = fGlob22050 = fGlob44100 = fGlob16Bit = true;
    }

    // Replaces a field's text by typing, as a user selecting it all would.
    static void Type(QWidget* field, const QString& text)
    {
        QLineEdit* edit = qobject_cast<QLineEdit*>(field);
        if (auto* box = qobject_cast<QComboBox*>(field))
            edit = box->lineEdit();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
    }

    // Clicks a button; the text of a message box it raises is returned and
    // the box closed.
    static QString ClickAnswering(QWidget* button)
    {
        QString text;
        QTimer::singleShot(0, [&text] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
        QTest::mouseClick(button, Qt::LeftButton);
        return text;
    }
};

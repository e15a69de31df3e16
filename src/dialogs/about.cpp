#include "dialogs/about.h"

#include <QDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

#include "platform/datafiles.h"
#include "platform/window.h"

namespace {

// Dialog 400. When it is shown it moves to the middle of the desktop, on
// top, whatever the position of the window that opened it; its size stays.
class ProductInformation : public QDialog {
public:
    explicit ProductInformation(QWidget* owner) : QDialog(owner)
    {
        setObjectName("400");
        setWindowTitle(QString());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(28, 16, 28, 16);
        layout->setSizeConstraint(QLayout::SetFixedSize);

        auto* icon = new QLabel(this);
        icon->setObjectName("icon");
        icon->setPixmap(QIcon(platform::dataFile("korvanel.png")).pixmap(64, 64));
        icon->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon);

        auto* name = new QLabel("KORVANEL", this);
        name->setObjectName("name");
        QFont font("Helvetica");
        font.setPointSize(14);
        name->setFont(font);
        QPalette red = name->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        name->setPalette(red);
        name->setAlignment(Qt::AlignCenter);
        layout->addWidget(name);

        auto* version = new QLabel("Version " KORVANEL_VERSION, this);
        version->setObjectName("version");
        version->setAlignment(Qt::AlignCenter);
        layout->addWidget(version);

        auto* ok = new QPushButton("&OK", this);
        ok->setObjectName("256");
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        layout->addWidget(ok, 0, Qt::AlignCenter);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect desk = screen->geometry();
            const QSize size = frameGeometry().size();
            move(desk.x() + (desk.width() - size.width()) / 2, desk.y() + (desk.height() - size.height()) / 2);
        }
        raise();
    }
};

} // namespace

QDialog* MakeProductInformation(const WINDATA* pvw)
{
    return new ProductInformation(platform::frameOf(pvw->hwndMain));
}

void ShowProductInformation(const WINDATA* pvw)
{
    std::unique_ptr<QDialog> box(MakeProductInformation(pvw));
    box->exec();
}

#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <cstring>

#include "dialogs/printing.h"
#include "dialogs/printtarget.h"
#include "platform/messaging.h"
#include "platform/window.h"
#include "records/globals.h"
#include "records/messages.h"
#include "records/strings.h"
#include "picture/picturestrings.h"

namespace {

const char* const kPdfEntry = "PDF file";

// pDriverData holds a DRIVDATA-like record: a 32-bit length, then the data.
void Remember(const QString& queue, const QString& driver, const QByteArray& data)
{
    std::snprintf(px->szPreferredQueue, sizeof px->szPreferredQueue, "%s", queue.toLocal8Bit().constData());
    std::snprintf(px->szDriverName, sizeof px->szDriverName, "%s", driver.toLocal8Bit().constData());
    std::free(px->pDriverData);
    const std::uint32_t cb = static_cast<std::uint32_t>(sizeof(std::uint32_t) + data.size());
    auto* record = static_cast<unsigned char*>(std::malloc(cb));
    std::memcpy(record, &cb, sizeof cb);
    std::memcpy(record + sizeof cb, data.constData(), static_cast<std::size_t>(data.size()));
    px->pDriverData = record;
}

class PrinterDialog : public QDialog {
public:
    PrinterDialog(QWidget* owner, QUEUEDATA* pq, const WINDATA* pvw) : QDialog(owner), pq_(pq), pvw_(pvw)
    {
        setWindowTitle("Select Printer");
        setObjectName("900");
        list_ = new QListWidget(this);
        list_->setObjectName("901");
        auto* text = new QLabel("Select a printer", this);
        text->setObjectName("902");
        auto* print = new QPushButton("Print", this);
        print->setObjectName("903");
        auto* props = new QPushButton("Job Properties", this);
        props->setObjectName("904");
        auto* cancel = new QPushButton("Cancel", this);
        cancel->setObjectName("905");
        print->setDefault(true);

        // Dialog units of 194 x 86 at about 1.5 x 1.6 pixels each.
        resize(300, 150);
        text->setGeometry(10, 10, 280, 18);
        list_->setGeometry(10, 30, 280, 72);
        print->setGeometry(10, 112, 60, 26);
        props->setGeometry(88, 112, 120, 26);
        cancel->setGeometry(226, 112, 64, 26);

        for (const auto& q : pq_->pQueueInfo)
            list_->addItem(q.description.isEmpty() ? q.name : q.description);
        list_->addItem(kPdfEntry);
        for (std::size_t i = 0; i < pq_->pQueueInfo.size(); ++i)
            if (pq_->pQueueInfo[i].name == pq_->szDefaultQueue)
                list_->setCurrentRow(static_cast<int>(i));
        selectionChanged();

        connect(list_, &QListWidget::currentRowChanged, this, [this] { selectionChanged(); });
        connect(list_, &QListWidget::itemActivated, this,
                [this] { QTimer::singleShot(0, this, [this] { onPrint(); }); });
        connect(print, &QPushButton::clicked, this, [this] { onPrint(); });
        connect(props, &QPushButton::clicked, this, [this] { onJobProperties(); });
        connect(cancel, &QPushButton::clicked, this, [this] { done(DID_PRINT_CANCEL); });
    }

private:
    bool pdfSelected() const { return pq_->pqi == static_cast<int>(pq_->pQueueInfo.size()); }

    // The queue named when printing last comes back with the job properties
    // chosen then; every other queue keeps its own.
    void selectionChanged()
    {
        pq_->pqi = list_->currentRow();
        if (pq_->pqi < 0 || pdfSelected())
            return;
        const auto i = static_cast<std::size_t>(pq_->pqi);
        const QByteArray remembered = RememberedDriverData();
        if (!remembered.isEmpty() && pq_->pQueueInfo[i].name == QString::fromLocal8Bit(px->szPreferredQueue))
            pq_->driverData[i] = remembered;
    }

    void onJobProperties()
    {
        if (pq_->pqi < 0 || pdfSelected())
            return;
        const auto i = static_cast<std::size_t>(pq_->pqi);
        platform::printer::editProperties(this, pq_->pQueueInfo[i].name, pq_->driverData[i]);
    }

    void onPrint()
    {
        if (pq_->pqi < 0)
            return; // nothing selected: no queue to use
        if (pdfSelected()) {
            const QString proposed = QString::fromLocal8Bit(pvw_->szShowPath) + "/" +
                                     QString::fromLocal8Bit(pvw_->szLongFName).section('.', 0, 0) + ".pdf";
            const QString file = QFileDialog::getSaveFileName(this, "Print to PDF file", proposed, "PDF (*.pdf)",
                                                              nullptr, QFileDialog::DontUseNativeDialog);
            if (file.isEmpty())
                return;
            PrintTargetFor(pvw_).pdfFile = file;
            done(DID_PRINT);
            return;
        }
        const auto i = static_cast<std::size_t>(pq_->pqi);
        PrintTargetFor(pvw_).pdfFile.clear();
        Remember(pq_->pQueueInfo[i].name, pq_->pQueueInfo[i].model, pq_->driverData[i]);
        done(DID_PRINT);
    }

    QUEUEDATA* pq_;
    const WINDATA* pvw_;
    QListWidget* list_;
};

} // namespace

QByteArray RememberedDriverData()
{
    if (!px || !px->pDriverData)
        return {};
    std::uint32_t cb = 0;
    std::memcpy(&cb, px->pDriverData, sizeof cb);
    if (cb <= sizeof cb)
        return {};
    return QByteArray(static_cast<const char*>(px->pDriverData) + sizeof cb, static_cast<int>(cb - sizeof cb));
}

void ForgetPrinter()
{
    std::free(px->pDriverData);
    px->pDriverData = nullptr;
    px->szPreferredQueue[0] = '\0';
    px->szDriverName[0] = '\0';
}

int QueryPrinterDialog(QWidget* owner, QUEUEDATA* pq, const WINDATA* pvw)
{
    PrinterDialog dialog(owner, pq, pvw);
    const int result = dialog.exec();
    return result == DID_PRINT ? DID_PRINT : DID_PRINT_CANCEL;
}

bool SetupPrinter(WINDATA* pvw)
{
    QUEUEDATA q;
    q.pQueueInfo = platform::printer::queues();
    q.ulTotalPrinters = static_cast<std::uint32_t>(q.pQueueInfo.size());
    if (q.ulTotalPrinters == 0) {
        platform::post(pvw->hwndMain, WM_SHOW_ERROR, IDS_UNABLE_TO_PRINT,
                       platform::makeLong(IDS_NO_PRINTER, kErrorBoxStyle));
        return false;
    }
    for (const auto& queue : q.pQueueInfo)
        q.driverData.push_back(platform::printer::defaultProperties(queue.name));
    q.szDefaultQueue = platform::printer::defaultQueue();
    if (q.szDefaultQueue.isEmpty())
        q.szDefaultQueue = q.pQueueInfo.front().name;
    // The screen's resolution, read here on the window thread for the worker.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        PrintTargetFor(pvw).screenDotsPerMetreX = screen->logicalDotsPerInchX() / 0.0254;
        PrintTargetFor(pvw).screenDotsPerMetreY = screen->logicalDotsPerInchY() / 0.0254;
    }
    return QueryPrinterDialog(platform::frameOf(pvw->hwndMain), &q, pvw) == DID_PRINT;
}

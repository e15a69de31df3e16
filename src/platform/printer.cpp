#include "platform/printer.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform::printer {

namespace {

constexpr quint32 kPropertiesVersion = 1;

QByteArray capture(const QPrinter& p)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const QPageLayout layout = p.pageLayout();
    const QMarginsF m = layout.margins(QPageLayout::Point);
    out << kPropertiesVersion << layout.pageSize().size(QPageSize::Point) << static_cast<qint32>(layout.orientation())
        << m.left() << m.top() << m.right() << m.bottom() << static_cast<qint32>(p.copyCount());
    return bytes;
}

void apply(QPrinter& p, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    QDataStream in(bytes);
    quint32 version = 0;
    QSizeF points;
    qint32 orientation = 0, copies = 1;
    double left = 0, top = 0, right = 0, bottom = 0;
    in >> version >> points >> orientation >> left >> top >> right >> bottom >> copies;
    if (in.status() != QDataStream::Ok || version != kPropertiesVersion)
        return;
    p.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    p.setPageOrientation(orientation == QPageLayout::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    p.setPageMargins(QMarginsF(left, top, right, bottom), QPageLayout::Point);
    p.setCopyCount(copies > 0 ? copies : 1);
}

} // namespace

std::vector<Queue> queues()
{
    std::vector<Queue> list;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        list.push_back(Queue{info.printerName(), info.description(), info.makeAndModel()});
    return list;
}

QString defaultQueue()
{
    return QPrinterInfo::defaultPrinterName();
}

QByteArray defaultProperties(const QString& queue)
{
    QPrinter p(QPrinter::HighResolution);
    p.setPrinterName(queue);
    return capture(p);
}

bool editProperties(QWidget* parent, const QString& queue, QByteArray& properties)
{
    QPrinter p(QPrinter::HighResolution);
    p.setPrinterName(queue);
    apply(p, properties);
    QPageSetupDialog dialog(&p, parent);
    dialog.setWindowTitle("Job Properties");
    if (dialog.exec() != QDialog::Accepted)
        return false;
    properties = capture(p);
    return true;
}

Page::Page(const QString& queue, const QByteArray& properties, const QString& pdfFile, const QString& docName)
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    if (pdfFile.isEmpty()) {
        printer_->setPrinterName(queue);
    } else {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(pdfFile);
    }
    apply(*printer_, properties);
    printer_->setDocName(docName);
    printer_->setCreator("KORVANEL");
}

Page::~Page() = default;

int Page::width() const
{
    return printer_->width();
}

int Page::height() const
{
    return printer_->height();
}

double Page::dotsPerMetreX() const
{
    return printer_->logicalDpiX() / 0.0254;
}

double Page::dotsPerMetreY() const
{
    return printer_->logicalDpiY() / 0.0254;
}

bool Page::print(const QImage& picture, const QRect& target)
{
    QPainter painter;
    if (!painter.begin(printer_.get()))
        return false;
    painter.drawImage(target, picture);
    return painter.end();
}

} // namespace platform::printer

// Printing over Qt PrintSupport and CUPS: the system's print queues, a
// queue's job properties kept as bytes (to remember them and give them back),
// and one-page documents. Without a running print system there are no queues.
#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class QImage;
class QPrinter;
class QRect;
class QWidget;

namespace platform::printer {

struct Queue {
    QString name;        // the queue's name, as CUPS knows it
    QString description; // what the user calls it, may be empty
    QString model;       // make and model of its printer, may be empty
};

std::vector<Queue> queues();

// The system's default queue, empty when it names none.
QString defaultQueue();

// Job properties: page size, orientation, margins and copies.
QByteArray defaultProperties(const QString& queue);
// Opens the job-properties dialog for the queue, starting from `properties`;
// on OK they are replaced and true comes back.
bool editProperties(QWidget* parent, const QString& queue, QByteArray& properties);

// One page printed on a queue with its job properties, or written to a PDF
// file when pdfFile is not empty. Sizes are in the printer's dots.
class Page {
public:
    Page(const QString& queue, const QByteArray& properties, const QString& pdfFile, const QString& docName);
    ~Page();
    int width() const; // of the printable area
    int height() const;
    double dotsPerMetreX() const;
    double dotsPerMetreY() const;
    // Draws the picture stretched into target (printable area coordinates,
    // y downwards) and ends the document; false when nothing could be printed.
    bool print(const QImage& picture, const QRect& target);

private:
    std::unique_ptr<QPrinter> printer_;
};

} // namespace platform::printer

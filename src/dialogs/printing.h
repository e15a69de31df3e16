// Printing a picture window: the printer selection on the window thread
// (SetupPrinter with dialog 900 "Select Printer"), then PrintFax on the
// background worker. The chosen queue and its job properties are remembered
// in FAXDATA (szPreferredQueue, szDriverName, pDriverData) until the program
// ends; "PDF file", the last entry of the list, writes the page to a file.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/printer.h"
#include "records/windata.h"

class QWidget;

// Dialog 900's ids.
enum : std::uint16_t {
    DID_PRINTER_LIST = 901,
    DID_PRINTER_TEXT = 902,
    DID_PRINT = 903,
    DID_JOB_PROPERTIES = 904,
    DID_PRINT_CANCEL = 905,
};

// One printer selection, alive while the dialog is.
struct QUEUEDATA {
    std::vector<platform::printer::Queue> pQueueInfo; // the system's queues
    std::vector<QByteArray> driverData;               // each queue's job properties
    int pqi = -1;                                     // the selected entry; pQueueInfo.size(): PDF file
    std::uint32_t ulTotalPrinters = 0;
    QString szDefaultQueue;
};

// The selection; true when the user chose Print. Without queues: "No
// printer installed" under "Unable to print", and false.
bool SetupPrinter(WINDATA* pvw);

// Dialog 900 over the selection; returns DID_PRINT or DID_PRINT_CANCEL.
int QueryPrinterDialog(QWidget* owner, QUEUEDATA* pq, const WINDATA* pvw);

// Prints the window's picture as chosen; runs on the background worker.
void PrintFax(WINDATA* pvw);

// The page of PrintFax written to a PDF file, on the caller's thread; false
// when it could not be written.
bool PrintFaxToFile(WINDATA* pvw, const QString& pdfFile);

// The remembered job properties (pDriverData), empty when none.
QByteArray RememberedDriverData();
// Forgets the remembered printer (the program's end).
void ForgetPrinter();

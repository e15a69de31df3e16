#include "platform/qtmessages.h"

#include <QString>
#include <QtGlobal>
#include <cstdlib>

#include "platform/console.h"

namespace platform {

namespace {

void filterQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    static const bool showAll = std::getenv("KORVANEL_QT_WARNINGS") != nullptr;
    if (showAll || type == QtCriticalMsg || type == QtFatalMsg)
        console::message("Qt: " + text.toStdString());
}

} // namespace

void installQtMessageFilter()
{
    qInstallMessageHandler(filterQtMessage);
}

} // namespace platform

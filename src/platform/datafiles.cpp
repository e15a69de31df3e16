#include "platform/datafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef KORVANEL_INSTALLED_DATA_DIR
#define KORVANEL_INSTALLED_DATA_DIR "/usr/share/korvanel"
#endif

namespace platform {

namespace {
QString g_folder;
} // namespace

QString dataFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    const QString beside = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/korvanel");
    if (QFileInfo(beside).isDir())
        return beside;
    return QString(KORVANEL_INSTALLED_DATA_DIR);
}

void setDataFolder(const QString& folder)
{
    g_folder = folder;
}

QString dataFile(const QString& name)
{
    return QDir(dataFolder()).filePath(name);
}

} // namespace platform

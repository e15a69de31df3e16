#include "platform/datafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
    // Programs of the build tree that do not sit in build/src (tests, tools).
    if (QFileInfo(KORVANEL_BUILD_DATA_DIR).isDir())
        return QString(KORVANEL_BUILD_DATA_DIR);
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

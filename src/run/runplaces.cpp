#include "run/runplaces.h"

#include <QDir>
#include <QFileInfo>

#include "records/windata.h"
#include "run/session.h"

namespace {

// A folder that exists, or is made; false with error naming it and why not.
bool MakeFolder(const QString& path, const char* what, std::string& error)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
        error = std::string(what) + " " + path.toStdString() + " is a file, not a folder";
        return false;
    }
    if (!info.exists() && !QDir().mkpath(path)) {
        error = std::string(what) + " " + path.toStdString() + " could not be made";
        return false;
    }
    if (!QFileInfo(path).isWritable()) {
        error = std::string(what) + " " + path.toStdString() + " cannot be written";
        return false;
    }
    return true;
}

} // namespace

bool ApplyRunPlaces(const Options& options, std::string& profile, std::string& error)
{
    if (!options.config.empty()) {
        const QFileInfo file(QString::fromStdString(options.config));
        if (file.isDir()) {
            error = "--config " + options.config + " is a folder; give the settings file";
            return false;
        }
        if (file.exists() && !file.isReadable()) {
            error = "--config " + options.config + " cannot be read";
            return false;
        }
        if (!MakeFolder(file.absolutePath(), "The folder for the settings", error))
            return false;
        profile = file.absoluteFilePath().toStdString();
    }
    if (!options.outputDir.empty()) {
        const QString dir = QDir::cleanPath(QFileInfo(QString::fromStdString(options.outputDir)).absoluteFilePath());
        if (dir.toLocal8Bit().size() >= static_cast<int>(sizeof WINDATA{}.szShowPath)) {
            error = "--output-dir " + options.outputDir + ": the folder's path is too long";
            return false;
        }
        if (!MakeFolder(dir, "The picture folder", error))
            return false;
        CurrentSession().pictureDir = dir.toStdString();
    }
    return true;
}

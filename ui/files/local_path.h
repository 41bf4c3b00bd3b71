#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <string>

namespace gw {

// Paths below ui/ are QStrings; the document and the file functions take local paths, the
// bytes the file system uses. These convert between the two as Qt does (QFile's encoding). On
// Windows the file functions take UTF-8 and use the system's UTF-16 calls, so that every name
// works whatever the system's code page; paths are shown with backslashes there.
#ifdef Q_OS_WIN
inline std::string LocalPath(const QString& path) { return path.toUtf8().toStdString(); }
inline QString DisplayPath(const std::string& path) {
    return QDir::toNativeSeparators(QString::fromUtf8(path));
}
#else
inline std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString DisplayPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
#endif

}  // namespace gw

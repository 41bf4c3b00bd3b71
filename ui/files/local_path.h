#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

namespace gw {

// Paths below ui/ are QStrings; the document and the file functions take local paths, the
// bytes the file system uses. These convert between the two as Qt does (QFile's encoding).
inline std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString DisplayPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace gw

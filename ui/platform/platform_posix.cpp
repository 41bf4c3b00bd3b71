/*
 * The POSIX side of the platform seam. Paths pass through QFile's name encoding with their
 * separators unchanged, command-line text is written as raw UTF-8, and the folders that only
 * Windows has come back empty. The font list names one Linux family.
 */
#include <limits.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>

#include "ui/platform/platform.h"

namespace gw {

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString DisplayPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string WorkingDirectory() {
    std::vector<char> buffer(PATH_MAX);
    // getcwd returns null when the path does not fit in PATH_MAX bytes or cannot be read, and the
    // result is then empty.
    return ::getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

void PrintText(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

QStringList ProgramFontFamilies() { return {QStringLiteral("WenQuanYi Micro Hei")}; }

QSettings::Format ProgramSettingsFormat() { return QSettings::NativeFormat; }

QString SystemRecoveryFolder() { return {}; }

std::vector<std::string> ProgramPictureFolders() { return {}; }

}  // namespace gw

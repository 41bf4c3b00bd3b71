#include <io.h>
#include <windows.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>

#include "ui/platform/platform.h"

namespace gw {

std::string LocalPath(const QString& path) { return path.toUtf8().toStdString(); }

QString DisplayPath(const std::string& path) {
    return QDir::toNativeSeparators(QString::fromUtf8(path));
}

std::string WorkingDirectory() {
    // The C library's getcwd gives the name in the system's ANSI code page, and no name longer
    // than MAX_PATH: a folder named in Chinese on a system with another code page, or deep
    // below the game's folder, would have lost its pictures. Qt asks Windows for the UTF-16
    // name, which LocalPath makes the UTF-8 the file functions take.
    return LocalPath(QDir::currentPath());
}

namespace {

// Whether the standard stream id already leads somewhere (a file, a pipe, a console).
bool Leads(DWORD id) {
    const HANDLE handle = ::GetStdHandle(id);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Gives standard output and standard error that lead nowhere the console of the parent
// process, once; a program started from Explorer has none, and its text goes nowhere as before.
void UseParentConsole() {
    static bool tried = false;
    if (tried) return;
    tried = true;
    const bool out = Leads(STD_OUTPUT_HANDLE);
    const bool err = Leads(STD_ERROR_HANDLE);
    if ((out && err) || !::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!out && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!err && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace

void PrintText(std::FILE* stream, const QString& text) {
    UseParentConsole();
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        const std::wstring wide = text.toStdWString();
        DWORD written = 0;
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

QStringList ProgramFontFamilies() {
    // The Chinese fonts every Chinese Windows has, the Linux one last (Wine finds it on the
    // host).
    return {QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"),
            QStringLiteral("WenQuanYi Micro Hei")};
}

QSettings::Format ProgramSettingsFormat() { return QSettings::IniFormat; }

QString SystemRecoveryFolder() {
    // %LOCALAPPDATA%: the machine's own folder of the user, not carried with a roaming profile.
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (local.isEmpty() || QDir::isRelativePath(local)) return {};
    return QDir::fromNativeSeparators(local) + QStringLiteral("/grabwell-editor/recovery");
}

std::vector<std::string> ProgramPictureFolders() {
    return {LocalPath(QCoreApplication::applicationDirPath()) + "/Items/"};
}

}  // namespace gw

#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <string>
#include <vector>

// What the window does differently on each system it runs on, in one place: platform_posix.cpp
// and platform_windows.cpp, of which the build takes one. The file functions below the window
// have their own seam (document/platform_file.h).
namespace gw {

// Paths below ui/ are QStrings; the document and the file functions take local paths, the
// bytes the file system uses. These convert between the two as Qt does (QFile's encoding). On
// Windows the file functions take UTF-8 and use the system's UTF-16 calls, so that every name
// works whatever the system's code page; paths are shown with backslashes there.
std::string LocalPath(const QString& path);
QString DisplayPath(const std::string& path);

// The process's working folder as a local path; empty when it cannot be told.
std::string WorkingDirectory();

// Prints text to stream (standard output or standard error), for the program's answers on the
// command line: --help, --version, --check and the usage errors. On Windows the program is a
// window program, which starts without a console: the first text printed attaches it to the
// console of the program that started it (cmd, PowerShell) where its output does not already go
// to a file or a pipe, and text for a console is written as UTF-16, so that the Chinese shows
// whatever the console's code page. Elsewhere, and into files and pipes, the text goes as UTF-8.
void PrintText(std::FILE* stream, const QString& text);

// The font families of the program's look, the first one the system has taken.
QStringList ProgramFontFamilies();

// How the program's settings are kept: the system's own way on Linux, an INI file in the
// user's roaming folder on Windows (%APPDATA%\grabwell\IniEditor.ini), not the registry: it
// travels with the user's profile and can be read, copied and reset by hand.
QSettings::Format ProgramSettingsFormat();

// The folder the system gives a program for the user's state on this machine, with "/"
// separators (%LOCALAPPDATA%\grabwell-editor\recovery on Windows); empty where the system has
// none of its own and the XDG state folder serves.
QString SystemRecoveryFolder();

// Picture folders that come with the program itself (the Items folder that the zip and the
// installer put beside the exe on Windows), as local paths ending in "/".
std::vector<std::string> ProgramPictureFolders();

}  // namespace gw

#include "ui/window/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSet>
#include <cstdio>

#include "ui/check/check_command.h"
#include "ui/platform/platform.h"
#include "ui/window/dialogs.h"
#include "ui/window/main_window.h"
#include "ui/window/program_info.h"
#include "ui/window/translations.h"

namespace gw {

CommandLine::CommandLine()
    : help_({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本帮助并退出。")),
      version_({QStringLiteral("v"), QStringLiteral("version")},
               QStringLiteral("显示版本并退出。")),
      check_(QStringLiteral("check"),
             QStringLiteral("不打开窗口，检查所列文件中游戏模块会误读的地方：每处问题一行，"
                            "形如“文件:行号: 说明”。退出码 0 表示没有问题，1 表示有问题，"
                            "2 表示有文件无法读取。")) {
    parser_.setApplicationDescription(
        kApplicationTitle + QStringLiteral("：编辑游戏物品拾取模块的 Grabwell.ini 配置文件。"));
    parser_.addOption(help_);
    parser_.addOption(version_);
    parser_.addOption(check_);
    parser_.addPositionalArgument(
        QStringLiteral("文件"),
        QStringLiteral("启动时打开的配置文件，只打开第一个；与 --check 同用时为要检查的文件。"),
        QStringLiteral("[文件...]"));
}

bool CommandLine::Parse(const QStringList& arguments) { return parser_.parse(arguments); }

QString CommandLine::VersionText() {
    return kApplicationTitle + QLatin1Char(' ') + ProgramVersion() + QLatin1Char('\n');
}

QStringList WithoutQtOptions(const QStringList& arguments) {
    // The options of QGuiApplication and QApplication, with one dash or two, and those of them
    // that take a value (as the next argument, or after "=").
    static const QSet<QString> withValue{
        "style",         "stylesheet", "qmljsdebugger",   "platform",    "platformpluginpath",
        "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon", "qwindowtitle",
        "session",       "display",    "geometry",        "title",       "icon",
        "name",          "dialogs",    "fontengine",      "visual"};
    static const QSet<QString> flags{"widgetcount", "reverse", "nograb",
                                     "dograb",      "sync",    "testability"};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {
            kept += arguments.mid(i);
            break;
        }
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            kept << argument;
            continue;
        }
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (equals >= 0) name.truncate(equals);
        if (withValue.contains(name)) {
            if (equals < 0) ++i;  // the value follows
            continue;
        }
        if (equals < 0 && flags.contains(name)) continue;
        kept << argument;
    }
    return kept;
}

int ReportUsageError(const CommandLine& commandLine) {
    return ReportUsageError(commandLine.ErrorText());
}

int ReportUsageError(const QString& why) {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString text =
        program + QStringLiteral("：") + why + QStringLiteral("\n请用 --help 查看用法。\n");
    PrintText(stderr, text);
    return kUsageErrorStatus;
}

std::optional<int> AnswerWithoutWindow(int& argc, char** argv) {
    QCoreApplication probe(argc, argv);
    InstallQtTranslations(probe);
    CommandLine commandLine;
    // Qt's own window options are left to the window's application object.
    const bool parsed = commandLine.Parse(WithoutQtOptions(QCoreApplication::arguments()));
    QString text;
    if (commandLine.HelpRequested())
        text = commandLine.HelpText();
    else if (commandLine.VersionRequested())
        text = CommandLine::VersionText();
    else if (!parsed)
        return ReportUsageError(commandLine);  // before Qt would need a display for it
    else if (commandLine.CheckRequested() && commandLine.Files().isEmpty())
        return ReportUsageError(QStringLiteral("--check 需要至少一个文件。"));
    else if (commandLine.CheckRequested())
        return CheckFiles(commandLine.Files(), stdout, stderr);
    else
        return std::nullopt;
    PrintText(stdout, text);
    return 0;
}

void OpenFromCommandLine(TMainForm& form, const QStringList& files) {
    if (files.isEmpty()) return;
    const QFileInfo first(files.front());
    const QString path = first.absoluteFilePath();
    // When unsaved work of that very file was just restored, it is the document already:
    // reading the file again would only ask whether to drop it.
    // The window names its file with the system's separators.
    const bool restored =
        form.IsModified() && form.CurrentFileName() == QDir::toNativeSeparators(path);
    if (!restored) {
        // A file that does not exist yet is begun, as text editors do: Save writes it.
        if (first.exists())
            form.OpenExternalFile(path);
        else if (form.ConfirmDiscardChanges())  // restored work of another file may be open
            form.StartNewDocument(path);
    }
    if (files.size() == 1) return;
    form.AddMessage(QStringLiteral("一次只能打开一个文件，以下文件没有打开："));
    for (qsizetype i = 1; i < files.size(); ++i) form.AddMessage(files[i]);
}

}  // namespace gw

#include "ui/command_line.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <cstdio>

#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/program_info.h"
#include "ui/translations.h"

namespace gw {

CommandLine::CommandLine()
    : help_({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示本帮助并退出。")),
      version_({QStringLiteral("v"), QStringLiteral("version")},
               QStringLiteral("显示版本并退出。")) {
    parser_.setApplicationDescription(
        kApplicationTitle + QStringLiteral("：编辑游戏物品拾取模块的 Grabwell.ini 配置文件。"));
    parser_.addOption(help_);
    parser_.addOption(version_);
    parser_.addPositionalArgument(QStringLiteral("文件"),
                                  QStringLiteral("启动时打开的配置文件；只打开第一个。"),
                                  QStringLiteral("[文件...]"));
}

bool CommandLine::Parse(const QStringList& arguments) { return parser_.parse(arguments); }

QString CommandLine::VersionText() {
    return kApplicationTitle + QLatin1Char(' ') + ProgramVersion() + QLatin1Char('\n');
}

std::optional<int> AnswerWithoutWindow(int& argc, char** argv) {
    QCoreApplication probe(argc, argv);
    InstallQtTranslations(probe);
    CommandLine commandLine;
    // Qt's own window options (-platform and the like) are unknown here; they make no error yet.
    commandLine.Parse(QCoreApplication::arguments());
    QString text;
    if (commandLine.HelpRequested())
        text = commandLine.HelpText();
    else if (commandLine.VersionRequested())
        text = CommandLine::VersionText();
    else
        return std::nullopt;
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
}

void OpenFromCommandLine(TMainForm& form, const QStringList& files) {
    if (files.isEmpty()) return;
    const QString path = QFileInfo(files.front()).absoluteFilePath();
    // When unsaved work of that very file was just restored, it is the document already:
    // reading the file again would only ask whether to drop it.
    const bool restored = form.IsModified() && form.CurrentFileName() == path;
    if (!restored) form.OpenExternalFile(path);
    if (files.size() == 1) return;
    form.MessageMemo->appendPlainText(QStringLiteral("一次只能打开一个文件，以下文件没有打开："));
    for (qsizetype i = 1; i < files.size(); ++i) form.MessageMemo->appendPlainText(files[i]);
}

}  // namespace gw

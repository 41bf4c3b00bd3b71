#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <optional>

namespace gw {

class TMainForm;

// The program's command line: -h/--help and -v/--version print and end the program, --check
// checks the files named and ends it; otherwise every other argument names a file to open.
class CommandLine {
public:
    CommandLine();

    // arguments start with the program's own name. False when they cannot be parsed; ErrorText()
    // then says why.
    bool Parse(const QStringList& arguments);
    bool HelpRequested() const { return parser_.isSet(help_); }
    bool VersionRequested() const { return parser_.isSet(version_); }
    bool CheckRequested() const { return parser_.isSet(check_); }
    QString HelpText() const { return parser_.helpText(); }
    QString ErrorText() const { return parser_.errorText(); }
    QStringList Files() const { return parser_.positionalArguments(); }

    // The program's name and version, one line.
    static QString VersionText();

private:
    QCommandLineParser parser_;
    QCommandLineOption help_;
    QCommandLineOption version_;
    QCommandLineOption check_;
};

// The arguments without Qt's own options (-platform NAME, -style=NAME, -reverse and the like),
// which the window's application object takes for itself.
QStringList WithoutQtOptions(const QStringList& arguments);

// The exit status of a command line that cannot be parsed.
inline constexpr int kUsageErrorStatus = 2;
// Prints why the command line cannot be parsed to standard error; gives kUsageErrorStatus.
int ReportUsageError(const CommandLine& commandLine);
int ReportUsageError(const QString& why);

// Answers --help and --version before the window's application object exists, so neither needs
// a display: prints to standard output and gives the exit status; so is a command line that
// cannot be parsed (Qt's own options apart), to standard error. Nothing for any other command
// line; that is parsed again once the window's application object has taken Qt's options.
std::optional<int> AnswerWithoutWindow(int& argc, char** argv);

// Start-up with the files of the command line, paths relative to the working directory: the
// first is opened as Open opens a chosen file (a file that cannot be read shows the error box
// over the document as it was), or, when it does not exist yet, the document of start-up
// belongs to it; the message area names the others, which are not opened.
void OpenFromCommandLine(TMainForm& form, const QStringList& files);

}  // namespace gw

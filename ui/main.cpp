#include <QApplication>

#include "ui/window/command_line.h"
#include "ui/window/dialogs.h"
#include "ui/window/main_window.h"
#include "ui/window/program_info.h"
#include "ui/window/translations.h"

int main(int argc, char** argv) {
    // --help and --version need no display: they are answered before the window's application
    // object exists.
    QCoreApplication::setApplicationName(gw::kApplicationTitle);
    QCoreApplication::setApplicationVersion(gw::ProgramVersion());
    if (const std::optional<int> status = gw::AnswerWithoutWindow(argc, argv)) return *status;

    QApplication app(argc, argv);
    // The application title names the program; the window has a caption of its own, and the
    // display name is left unset because some platforms append it to every caption.
    QApplication::setApplicationName(gw::kApplicationTitle);
    QGuiApplication::setDesktopFileName(gw::DesktopId());
    gw::ApplyProgramLook();
    gw::InstallQtTranslations(app);

    gw::CommandLine commandLine;
    if (!commandLine.Parse(QApplication::arguments())) return gw::ReportUsageError(commandLine);

    gw::QtDialogs dialogs;
    gw::TMainForm form(dialogs);
    form.show();
    // Work a crashed window left is offered first; a file named on the command line opens
    // after the question.
    form.OfferRecovery();
    gw::OpenFromCommandLine(form, commandLine.Files());
    return app.exec();
}

#include "ui/check/check_command.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <exception>
#include <string>
#include <vector>

#include "catalogue/file_check.h"
#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/default_document.h"
#include "document/shared_text.h"
#include "ui/text/gbk_codec.h"
#include "ui/files/local_path.h"
#include "ui/window/main_window.h"  // ErrorBoxText

namespace gw {

int CheckFiles(const QStringList& files, std::FILE* out, std::FILE* err) {
    int status = 0;
    for (const QString& file : files) {
        SharedText text;
        try {
            text = LoadTextFile(LocalPath(QFileInfo(file).absoluteFilePath()));
        } catch (const std::exception& error) {
            std::fputs((ErrorBoxText(error.what()) + QLatin1Char('\n')).toUtf8().constData(), err);
            status = 2;
            continue;
        }
        ConfigTree tree;
        ParseConfigText(text, tree, kBannerLine);
        // Reading puts the banner in front of a file that does not begin with it: the file's
        // own lines then stand one further down in the tree.
        const std::string_view first = text.View().substr(0, text.View().find("\r\n"));
        const int shift = first == kBannerLine ? 0 : 1;
        const QByteArray name = file.toUtf8();
        const std::vector<Finding> findings = FileCheck(tree).Findings(1 - shift);
        for (const Finding& finding : findings) {
            // A line break inside a quoted text (a lead byte takes a CR as its trail) would
            // split the finding over two lines.
            QString message = DecodeGbk(finding.message);
            message.replace(QLatin1Char('\r'), QLatin1Char(' '))
                .replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QByteArray line =
                name + ':' + QByteArray::number(finding.line) + ": " + message.toUtf8() + '\n';
            std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), out);
        }
        if (!findings.empty() && status == 0) status = 1;
    }
    std::fflush(out);
    return status;
}

}  // namespace gw

#include "ui/check/check_command.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/file_check.h"
#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/default_document.h"
#include "document/shared_text.h"
#include "ui/platform/platform.h"
#include "ui/text/gbk_codec.h"
#include "ui/window/main_window.h"  // ErrorBoxText

namespace gw {

int CheckFiles(const QStringList& files, std::FILE* out, std::FILE* err) {
    int status = 0;
    for (const QString& file : files) {
        SharedText text;
        try {
            // Absolute and with the system's separators, as messages show paths.
            text = LoadTextFile(
                LocalPath(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())));
        } catch (const std::exception& error) {
            PrintText(err, ErrorBoxText(error.what()) + QLatin1Char('\n'));
            status = 2;
            continue;
        }
        ConfigTree tree;
        ParseConfigText(text, tree, kBannerLine);
        // Every line read keeps its bytes where they lie in the text read: its line in the file
        // is one more than the line breaks before it, wherever reading placed it in the tree
        // (a property line after a new heading goes under the entry before it; banner copies
        // in the middle are dropped; a banner is put in front of a file without one).
        const std::string_view bytes = text.View();
        std::vector<std::size_t> starts{0};
        for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos;
             at = bytes.find("\r\n", at + 2))
            starts.push_back(at + 2);
        const std::string_view first = bytes.substr(0, bytes.find("\r\n"));
        const int shift = first == kBannerLine ? 0 : 1;
        auto lineOf = [&](const Node* node) {
            const char* at = node->Text().data();
            if (!node->Text().empty() && at >= bytes.data() && at < bytes.data() + bytes.size())
                return static_cast<int>(
                    std::upper_bound(starts.begin(), starts.end(),
                                     static_cast<std::size_t>(at - bytes.data())) -
                    starts.begin());
            // Not the file's own bytes (no finding stands on such a line as yet): by its place.
            return tree.AbsoluteIndex(node) + 1 - shift;
        };
        const FileCheck check(tree);
        std::vector<Finding> findings;
        for (const auto& [owner, kept] : check.AllKept())
            findings.push_back(FileCheck::Resolve(kept, lineOf));
        std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
            return std::pair(a.line, static_cast<int>(a.kind)) <
                   std::pair(b.line, static_cast<int>(b.kind));
        });
        for (const Finding& finding : findings) {
            // A line break inside a quoted text (a lead byte takes a CR as its trail) would
            // split the finding over two lines.
            QString message = DecodeGbk(finding.message);
            message.replace(QLatin1Char('\r'), QLatin1Char(' '))
                .replace(QLatin1Char('\n'), QLatin1Char(' '));
            PrintText(out, file + QLatin1Char(':') + QString::number(finding.line) +
                               QStringLiteral(": ") + message + QLatin1Char('\n'));
        }
        if (!findings.empty() && status == 0) status = 1;
    }
    std::fflush(out);
    return status;
}

}  // namespace gw

#pragma once

#include <QString>
#include <string>
#include <string_view>

// Multi-line fields (the preview, the description): a CR LF pair is a line break on screen,
// and a lone CR or LF inside a line shows as its escape, so that every byte comes back as
// itself. A line break typed or pasted into the field comes back as CR LF.
namespace gw {

QString ToMultiLineText(std::string_view bytes);
std::string FromMultiLineText(const QString& text);

}  // namespace gw

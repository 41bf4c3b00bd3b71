#pragma once

#include <QStringList>
#include <cstdio>

namespace gw {

// grabwell-editor --check FILE...: checks each file as the window's 检查文件 does, without a
// display, and prints each finding as "FILE:LINE: message" (UTF-8, one a line, in file order,
// the form compilers and editors read) to out. A file that cannot be read is reported to err
// with the message Open gives. Returns 0 when no file has findings, 1 when one has, 2 when a
// file cannot be read.
int CheckFiles(const QStringList& files, std::FILE* out, std::FILE* err);

}  // namespace gw

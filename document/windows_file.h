#pragma once

// Windows only: what the Windows forms of reading and saving share.

#include <string>

namespace gw::platform {

// path (UTF-8) as the UTF-16 path the wide Windows calls take: made absolute, with native
// separators, and given the \\?\ prefix when it is longer than the old 260-character limit.
// Empty when path is not valid UTF-8.
std::wstring WidePath(const std::string& path);

// The POSIX error number that stands for a Windows error code in the messages.
int ErrnoFromWindowsError(unsigned long error);

}  // namespace gw::platform

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/file_stamp.h"

namespace gw {

// A copy of a modified document, kept while it is not saved so that a crash loses nothing: the
// document's text as Save would write it, the file it belongs to, what that file was when the
// document last read or wrote it (so that saving after a recovery still notices changes made
// meanwhile by other programs), and when the copy was made.
//
// On disk it is a short header of text lines, an empty line, then the text's bytes unchanged:
//   grabwell-editor recovery 1
//   path <the path's bytes in hex>
//   time <as shown to the user>
//   stamp <known> <device> <inode> <size> <modified ns> <hash>
struct RecoveryCopy {
    std::string path;
    std::string time;
    FileStamp stamp;
    std::string text;
};

std::string RecoveryCopyBytes(const RecoveryCopy& copy);
// None for bytes that are no recovery copy (another file, a cut-off header).
std::optional<RecoveryCopy> ParseRecoveryCopy(std::string_view bytes);

// Written as Save writes files: the old copy or the new one, whatever fails. Throws
// EditorError as SaveTextFile does.
void WriteRecoveryCopy(const std::string& file, const RecoveryCopy& copy);
// None when the file cannot be read or is no recovery copy.
std::optional<RecoveryCopy> ReadRecoveryCopy(const std::string& file);

}  // namespace gw

/*
 * Builds picture and folder paths by joining strings as they are, and collects the folders a
 * catalogue line's picture is searched in, in a fixed order and without repeats.
 */
#include "catalogue/picture_path.h"

#include <algorithm>

#include "document/platform_file.h"

namespace gw {

std::string ImageFolderFor(std::string_view workingDirectory) {
    std::string folder(workingDirectory);
    folder += "/Items/";
    return folder;
}

std::string PicturePath(std::string_view imageFolder, std::string_view lineText) {
    std::string path(imageFolder);
    path += lineText;
    path += ".bmp";
    return path;
}

std::string EditorDataFolder(std::string_view dataFolder) {
    std::string folder(dataFolder);
    folder += "/grabwell-editor/";
    return folder;
}

std::vector<std::string> PictureFolders(std::string_view imageFolder, std::string_view openFile,
                                        const std::vector<std::string>& dataFolders) {
    std::vector<std::string> folders;
    const auto add = [&folders](std::string folder) {
        // Repeats are found by exact string comparison, so two spellings of one folder both stay.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    };
    add(std::string(imageFolder));
    // Example: "/home/u/cfg.ini" gives "/home/u/Items/"; an empty openFile, or one without a
    // separator, adds nothing.
    const std::size_t slash = openFile.find_last_of(platform::kPathSeparators);
    if (slash != std::string_view::npos) add(std::string(openFile.substr(0, slash + 1)) + "Items/");
    for (const std::string& data : dataFolders) add(EditorDataFolder(data) + "Items/");
    return folders;
}

}  // namespace gw

#include "catalogue/picture_path.h"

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

}  // namespace gw

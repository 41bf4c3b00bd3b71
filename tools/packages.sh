# Installs the named Debian packages that are missing: 'apt-get update' once, then
# 'apt-get install -y' by name. Safe to run again; does nothing when all are present.
ensure_packages() {
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
}

BUILD_PACKAGES=(cmake make g++ libgtest-dev libbenchmark-dev qt6-base-dev)
# What the window needs at run time beyond the libraries it links: the SVG plugins draw its icon,
# a CJK font shows its Chinese texts, and Qt's translations make Qt's own texts Chinese.
RUNTIME_PACKAGES=(libqt6svg6 fonts-wqy-microhei qt6-translations-l10n)
# Building the Debian package and checking it (the file type with the system's MIME database).
PACKAGE_PACKAGES=(dpkg-dev desktop-file-utils appstream lintian shared-mime-info libglib2.0-bin)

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
# The Windows build (tools/windows.sh) and the core's tests under Wine (tools/test.sh): the
# posix-threads mingw-w64 compiler (std::thread), Wine to run what it builds, NSIS for the
# installer, dpkg-dev for 'apt-get source', the host's Qt tools (moc, rcc, uic) that the
# cross-built Qt uses, Xvfb for the packaged program's check, and the fonts and Qt's
# translations that the window's tests under Wine are given.
WINE_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 googletest)
WINDOWS_PACKAGES=("${WINE_PACKAGES[@]}" nsis dpkg-dev ninja-build cmake qt6-base-dev
    qt6-base-dev-tools qt6-translations-l10n fonts-dejavu-core fonts-wqy-microhei xvfb xauth
    xdotool imagemagick zip unzip)

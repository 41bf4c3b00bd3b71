#!/usr/bin/env bash
# Checks a built Debian package of the editor: unpacks it into a scratch root, runs the installed
# program's --version there without a display, validates the installed desktop entry and
# AppStream metadata, looks for the icon and the file type, and runs lintian, which must report
# no error. Usage: check_package.sh PACKAGE.deb
set -euo pipefail
deb="$(realpath "$1")"
scratch="$(mktemp -d)"
types="$(mktemp -d)"  # a MIME database and a list of programs of the check's own
trap 'rm -rf "$scratch" "$types"' EXIT
dpkg -x "$deb" "$scratch"
id=org.grabwell.IniEditor
fail() { echo "package check failed: $*" >&2; exit 1; }

version="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$scratch/usr/bin/grabwell-editor" --version)" ||
    fail "--version did not run"
[[ "$version" =~ ^Grabwell\.ini\ 编辑器\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
echo "installed program: $version"
desktop-file-validate "$scratch/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "$scratch/usr/share/metainfo/$id.metainfo.xml"
[ -s "$scratch/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no icon"
[ -s "$scratch/usr/share/mime/packages/$id.xml" ] || fail "no file type for Grabwell.ini"
# The file type, in a MIME database and a list of programs of the check's own: the game's
# Grabwell.ini is the editor's type, a kind of text that a text editor still opens; every other
# *.ini file keeps the system's type and its text editor.
mkdir -p "$types/share/mime/packages" "$types/share/applications" "$types/files"
cp /usr/share/mime/packages/freedesktop.org.xml "$scratch/usr/share/mime/packages/$id.xml" \
    "$types/share/mime/packages/"
cp "$scratch/usr/share/applications/$id.desktop" "$types/share/applications/"
printf '[Desktop Entry]\nType=Application\nName=Text editor\nExec=true %%F\nMimeType=text/plain;\n' \
    >"$types/share/applications/text-editor.desktop"
# (It would warn that the folder is none of the user's: that is the point.)
update-mime-database "$types/share/mime" >/dev/null 2>&1 || fail "no MIME database was built"
update-desktop-database "$types/share/applications"
printf '[config]\r\nPickupRadius=12\r\n' >"$types/files/Grabwell.ini"
cp "$types/files/Grabwell.ini" "$types/files/other.ini"
gio_here() {
    env LC_ALL=C.UTF-8 XDG_DATA_DIRS="$types/share" XDG_DATA_HOME="$types/none" \
        XDG_CONFIG_HOME="$types/none" PATH="$scratch/usr/bin:$PATH" gio "$@"
}
type_of() { gio_here info -a standard::content-type "$1" | awk '/content-type/ { print $2 }'; }
[ "$(type_of "$types/files/Grabwell.ini")" = application/x-grabwell-ini ] ||
    fail "Grabwell.ini is $(type_of "$types/files/Grabwell.ini")"
[ "$(type_of "$types/files/other.ini")" = text/plain ] ||
    fail "other .ini files became $(type_of "$types/files/other.ini")"
# Whole answers first: grep -q would stop reading early, and pipefail count gio's broken pipe.
text_programs="$(gio_here mime text/plain 2>/dev/null)"
own_programs="$(gio_here mime application/x-grabwell-ini 2>/dev/null)"
grep -q '^Default application.*text-editor\.desktop' <<<"$text_programs" ||
    fail "the text editor lost its place for text files"
grep -q "^[[:space:]]*$id\.desktop" <<<"$own_programs" ||
    fail "the editor is not offered for Grabwell.ini"
grep -q '^[[:space:]]*text-editor\.desktop' <<<"$own_programs" ||
    fail "text editors are not offered for Grabwell.ini"
echo "file types: Grabwell.ini $(type_of "$types/files/Grabwell.ini"), other.ini text/plain"
# Nothing but the program and its desktop files: no libraries, headers or build tree paths.
unexpected="$(cd "$scratch" && find . -type f | grep -Ev '^\./usr/(bin/grabwell-editor|share/(applications|metainfo|icons|mime|doc/grabwell-editor)/.*|share/man/man1/grabwell-editor\.1\.gz)$' || true)"
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"
dpkg-deb -f "$deb" Depends Recommends
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "package check passed: $(basename "$deb")"

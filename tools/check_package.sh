#!/usr/bin/env bash
# Checks a built Debian package of the editor: unpacks it into a scratch root, runs the installed
# program's --version there without a display, validates the installed desktop entry and
# AppStream metadata, looks for the icon and the file type, and runs lintian, which must report
# no error. Usage: check_package.sh PACKAGE.deb
set -euo pipefail
deb="$(realpath "$1")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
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
[ -s "$scratch/usr/share/mime/packages/$id.xml" ] || fail "no file type for *.ini"
# Nothing but the program and its desktop files: no libraries, headers or build tree paths.
unexpected="$(cd "$scratch" && find . -type f | grep -Ev '^\./usr/(bin/grabwell-editor|share/(applications|metainfo|icons|mime|doc/grabwell-editor)/.*|share/man/man1/grabwell-editor\.1\.gz)$' || true)"
[ -z "$unexpected" ] || fail "unexpected files: $unexpected"
dpkg-deb -f "$deb" Depends Recommends
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "package check passed: $(basename "$deb")"

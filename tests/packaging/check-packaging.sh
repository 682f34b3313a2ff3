#!/usr/bin/env bash
# Checks what users get from the build: the installed tree, and the Debian package; from the
# Windows build, the zip.
#   check-packaging.sh install BUILD_DIR WITH_APP VERSION
#   check-packaging.sh deb     BUILD_DIR WITH_APP VERSION
#   check-packaging.sh zip     BUILD_DIR WITH_APP VERSION SOURCE_DIR RUNNER...
# WITH_APP is 1 when the window program is built, so its entry, icons and page belong in.
# RUNNER is the command that starts a Windows program (the Windows build's Wine runner).
set -uo pipefail

mode=$1 build=$2 with_app=$3 version=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
manual=$(cd "$(dirname "$0")/../../docs" && ls -- *.md *.png)

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The files both layouts must hold, relative to the prefix.
expected_files() {
  echo bin/kelvane-list
  echo share/man/man1/kelvane-list.1.gz
  echo share/doc/kelvane/copyright
  echo share/doc/kelvane/changelog.Debian.gz
  echo share/doc/kelvane/README.md
  for page in $manual; do echo "share/doc/kelvane/docs/$page"; done
  if [ "$with_app" = 1 ]; then
    echo bin/kelvane
    echo share/applications/kelvane.desktop
    echo share/icons/hicolor/16x16/apps/kelvane.png
    echo share/icons/hicolor/32x32/apps/kelvane.png
    echo share/man/man1/kelvane.1.gz
  fi
}

# Width and height of a PNG, read from its IHDR chunk.
png_size() {
  local w h
  w=$(od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
  h=$(od -An -tu1 -j20 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
  echo "${w}x${h}"
}

# A manual page as plain text; groff's warnings go to the named file.
render_page() {
  zcat "$1" | groff -man -Tascii -ww -P-cbou 2>"$2"
}

check_installed_tree() {
  local prefix=$work/prefix
  if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    fail "cmake --install fails"
    return
  fi

  while read -r file; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
  done < <(expected_files)
  for program in "$prefix"/bin/*; do
    [ -x "$program" ] || fail "${program#"$prefix"/} is not executable"
  done
  [ "$("$prefix/bin/kelvane-list" --version)" = "kelvane-list $version" ] ||
    fail "the installed kelvane-list does not report version $version"

  if [ "$with_app" = 1 ]; then
    local entry=$prefix/share/applications/kelvane.desktop
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
    grep -qx 'Exec=kelvane %f' "$entry" || fail "the desktop entry does not run 'kelvane %f'"
    grep -qE '^Categories=(.*;)?Development;' "$entry" || fail "the desktop entry is not in Development"
    grep -qx 'Icon=kelvane' "$entry" || fail "the desktop entry does not name the kelvane icon"
    for size in 16x16 32x32; do
      local icon=$prefix/share/icons/hicolor/$size/apps/kelvane.png
      if [ -f "$icon" ] && [ "$(png_size "$icon")" != "$size" ]; then
        fail "the $size icon is $(png_size "$icon")"
      fi
    done
  fi

  for page in "$prefix"/share/man/man1/*.1.gz; do
    local name text
    name=$(basename "$page" .1.gz)
    text=$(render_page "$page" "$work/$name.warnings") || fail "groff cannot render $name.1"
    if [ -s "$work/$name.warnings" ]; then fail "groff warns about $name.1: $(cat "$work/$name.warnings")"; fi
    grep -q "Kelvane $version" <<<"$text" || fail "$name.1 does not carry version $version"
    if grep -q '@' <<<"$text"; then fail "$name.1 holds an unreplaced @VARIABLE@"; fi
  done

  check_lister_page "$prefix"
}

# The lister's page must say what its --help says: every option, every example, every exit code.
check_lister_page() {
  local help text
  help=$("$1/bin/kelvane-list" --help)
  text=$(render_page "$1/share/man/man1/kelvane-list.1.gz" /dev/null)

  while read -r option; do
    grep -qwe "$option" <<<"$text" || fail "kelvane-list.1 does not document $option"
  done < <(sed -n 's/^  \(-[^ ,]*\)\(, \(--[a-z]*\)\)\{0,1\}.*/\1\n\3/p' <<<"$help" | grep .)

  while read -r example; do
    grep -qF -e "$example" <<<"$text" || fail "kelvane-list.1 lacks the example: $example"
  done < <(sed -n '/^Examples:/,/^$/s/^  \(kelvane-list .*\)/\1/p' <<<"$help" | sed 's/  *([^)]*)$//; s/ *$//')

  local status
  status=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$text")
  for code in 0 1 2; do
    grep -qE "^ +$code +[A-Z]" <<<"$status" || fail "kelvane-list.1 does not explain exit code $code"
  done
}

check_debian_package() {
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack cannot build the Debian package"
    return
  }
  local deb
  deb=$(ls "$work"/kelvane_"$version"-*_*.deb)

  [ "$(dpkg-deb -f "$deb" Package)" = kelvane ] || fail "the package is not called kelvane"
  [ "$(dpkg-deb -f "$deb" Section)" = devel ] || fail "the package is not in section devel"
  [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package names no maintainer"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  grep -q 'libc6' <<<"$depends" || fail "the package does not depend on libc6: $depends"
  if [ "$with_app" = 1 ]; then
    for qt in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
      grep -qw "$qt" <<<"$depends" || fail "the package does not depend on $qt: $depends"
    done
  fi

  local listed
  listed=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
  while read -r file; do
    grep -qx "./usr/$file" <<<"$listed" || fail "the package lacks /usr/$file"
  done < <(expected_files)
  # Read in full before it is searched: a grep -q that stops at the first match would end the
  # pipe's writers early, and pipefail would count their broken pipe as a failure.
  local copyright
  copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/kelvane/copyright)
  grep -q 'MIT License' <<<"$copyright" ||
    fail "the package's copyright file is not the MIT licence"

  # Lintian is not needed to build; where it is installed, the package must pass it without errors.
  if command -v lintian >/dev/null; then
    local errors
    errors=$(lintian "$deb" 2>/dev/null | grep '^E:')
    [ -z "$errors" ] || fail "lintian reports errors: $errors"
  fi
}

# The zip for Windows users: what it holds, that its programs need no DLL but the system's,
# and that the unpacked lister runs.
check_windows_zip() {
  local source=$1
  shift
  if ! (cd "$build" && cpack -G ZIP -B "$work/out" >"$work/cpack.log" 2>&1); then
    cat "$work/cpack.log" >&2
    fail "cpack -G ZIP fails"
    return
  fi
  local top=kelvane-$version-win64 listed wanted others program
  local zip=$work/out/$top.zip
  [ -f "$zip" ] || { fail "no $top.zip"; return; }

  local expected=(kelvane-list.exe README.md docs)
  for page in $manual; do expected+=("docs/$page"); done
  [ "$with_app" = 1 ] && expected+=(kelvane.exe)
  [ -f "$source/LICENSE" ] && expected+=(LICENSE.txt)
  listed=$(cd "$work" && cmake -E tar tf "$zip" | sed 's|/$||' | sort)
  wanted=$(for f in "${expected[@]}"; do echo "$top/$f"; done | sort)
  [ "$listed" = "$wanted" ] || fail "the zip holds: $(echo $listed) instead of: $(echo $wanted)"

  mkdir "$work/unpacked"
  (cd "$work/unpacked" && cmake -E tar xf "$zip")
  for program in "$work/unpacked/$top"/*.exe; do
    # Only DLLs that every Windows has: no C++ runtime, no libgcc, no winpthread beside it.
    others=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ { print toupper($3) }' |
      grep -v -x -E 'KERNEL32.DLL|MSVCRT.DLL|USER32.DLL|GDI32.DLL|SHELL32.DLL|COMCTL32.DLL|COMDLG32.DLL|ADVAPI32.DLL|OLE32.DLL')
    [ -z "$others" ] || fail "$(basename "$program") needs $others"
  done
  [ "$("$@" "$work/unpacked/$top/kelvane-list.exe" --version)" = "kelvane-list $version" ] ||
    fail "the unpacked kelvane-list.exe does not report version $version"
  cmp -s "$work/unpacked/$top/README.md" "$source/README.md" || fail "README.md differs from the source's"
  for page in $manual; do
    cmp -s "$work/unpacked/$top/docs/$page" "$source/docs/$page" || fail "docs/$page differs from the source's"
  done
}

case $mode in
  install) check_installed_tree ;;
  deb) check_debian_package ;;
  zip) check_windows_zip "$@" ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
[ "$failures" -eq 0 ]

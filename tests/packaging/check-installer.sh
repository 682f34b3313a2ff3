#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of this run's own, made afresh and thrown
# away afterwards; on an X server of its own (run through tests/win32/on-own-display), since the
# window is opened from the installed place.
#   check-installer.sh SETUP.exe INSTALLER.nsi STAGE VERSION WINDOW_TESTS.exe TELETEXT.fon SOURCE_DIR
# An older version is built from the same script and staged files, so that installing over it
# is tested too. Between the steps the user's and the system's PATH, another program's entry in
# the list of installed programs and another Start menu entry must stay as they were.
set -uo pipefail

setup=$1 script=$2 stage=$3 version=$4 window_tests=$5 font=$6 source=$7
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No menus or file associations of the host's desktop from the shortcuts made here.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Wine's services start with the first program and keep its output: made here with none, so
# that the output of the programs below can be read to its end.
wineserver -p 30 </dev/null >/dev/null 2>&1
wine wineboot --init </dev/null >/dev/null 2>&1
wineserver -w 2>/dev/null || true
# The server stays until the end of the run: one that ended in a long pause between two steps
# would start the services again with the next program and keep that program's output.
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1

# A Windows program's output, without the CRs of its line ends.
win() {
  wine "$@" </dev/null 2>/dev/null | tr -d '\r'
}
unix_path() {
  winepath -u "$1" 2>/dev/null
}
windows_path() {
  winepath -w "$1" 2>/dev/null
}

# A registry value as "TYPE DATA", or nothing when the value is not there.
value() {
  win reg query "$1" /v "$2" | sed -n 's/^    [^ ].*    \(REG_[A-Z_]*\)    \{0,1\}\(.*\)$/\1 \2/p' | head -n 1
}
has_key() {
  wine reg query "$1" </dev/null >/dev/null 2>&1
}

user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
user_env='HKCU\Environment'
system_env='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'

local_appdata=$(win cmd /c echo %LOCALAPPDATA%)
programs_user=$(unix_path "$(win cmd /c echo %APPDATA%)\\Microsoft\\Windows\\Start Menu\\Programs")
programs_all=$(unix_path "$(win cmd /c echo %ProgramData%)\\Microsoft\\Windows\\Start Menu\\Programs")
user_folder="$local_appdata\\Programs\\Kelvane"
all_folder="$(win cmd /c echo %ProgramW6432%)\\Kelvane"
[ -n "$local_appdata" ] && [ -d "$programs_user" ] || { echo "FAIL: the Wine prefix has no user folders" >&2; exit 1; }

# What the user has before: another program's entry and Start menu entry, and a PATH (below).
wine reg add "$user_key\\Other" /v DisplayName /d Other /f </dev/null >/dev/null 2>&1
mkdir -p "$programs_user" && : >"$programs_user/Other.lnk"
system_path_before=$(value "$system_env" Path)
# The folder that holds per-user programs is made by the first installation that needs it.
user_programs=$(unix_path "$local_appdata\\Programs")
[ ! -e "$user_programs" ] || fail "the fresh Wine prefix has a $local_appdata\\Programs already"

# The user's PATH of the kind that Windows' own editor writes when an entry names a variable.
set_user_path() {
  user_path=$1
  wine reg add "$user_env" /v Path /t REG_EXPAND_SZ /d "$user_path" /f </dev/null >/dev/null 2>&1
  user_path_before=$(value "$user_env" Path)
  [ "$user_path_before" = "REG_EXPAND_SZ $user_path" ] || fail "the user's PATH could not be set up: $user_path_before"
}

# Every file, shortcut, key and PATH entry of an installation in this mode.
check_installed() {
  local mode=$1 folder=$2 wanted_version=$3 key env programs listed entry
  if [ "$mode" = user ]; then
    key="$user_key\\Kelvane" env=$user_env programs=$programs_user
  else
    key="$machine_key\\Kelvane" env=$system_env programs=$programs_all
  fi
  local dir
  dir=$(unix_path "$folder")
  listed=$(cd "$dir" 2>/dev/null && ls | sort | tr '\n' ' ')
  [ "$listed" = "LICENSE.txt README.md docs kelvane-list.exe kelvane.exe uninstall.exe " ] ||
    fail "$mode: the folder $folder holds: $listed"
  [ "$(ls "$dir/docs" | sort)" = "$(ls "$source/docs" | sort)" ] ||
    fail "$mode: the manual's folder holds: $(ls "$dir/docs" | tr '\n' ' ')"
  for file in kelvane.exe kelvane-list.exe README.md LICENSE.txt $(cd "$stage" && echo docs/*); do
    cmp -s "$dir/$file" "$stage/$file" || fail "$mode: $file differs from the one staged"
  done

  [ -f "$programs/Kelvane.lnk" ] || fail "$mode: no Start menu entry Kelvane.lnk in $programs"
  grep -qaF "$folder\\kelvane.exe" "$programs/Kelvane.lnk" ||
    fail "$mode: the Start menu entry does not point at $folder\\kelvane.exe"

  local size=0
  while read -r file; do size=$((size + $(stat -c %s "$file"))); done < <(find "$dir" -type f)
  local expected=(
    "DisplayName|REG_SZ Kelvane"
    "DisplayVersion|REG_SZ $wanted_version"
    "Publisher|REG_SZ Kelvane contributors"
    "DisplayIcon|REG_SZ $folder\\kelvane.exe,0"
    "InstallLocation|REG_SZ $folder"
    "UninstallString|REG_SZ \"$folder\\uninstall.exe\""
    "QuietUninstallString|REG_SZ \"$folder\\uninstall.exe\" /S"
    "EstimatedSize|REG_DWORD $(printf '0x%x' $((size / 1024)))"
  )
  for pair in "${expected[@]}"; do
    local got
    got=$(value "$key" "${pair%%|*}")
    [ "$got" = "${pair#*|}" ] || fail "$mode: ${pair%%|*} is '$got', not '${pair#*|}'"
  done
  entry=$(value "$key" PathEntry)
  [ "$entry" = "REG_SZ $folder" ] || fail "$mode: the entry does not record its PATH entry: $entry"

  # The other mode's places hold nothing of Kelvane.
  if [ "$mode" = user ]; then
    ! has_key "$machine_key\\Kelvane" || fail "$mode: there is an all-users entry too"
    [ "$(value "$system_env" Path)" = "$system_path_before" ] || fail "$mode: the system's PATH changed"
    [ "$(value "$user_env" Path)" = "REG_EXPAND_SZ $user_path$folder;" ] ||
      fail "$mode: the user's PATH is not the one before with $folder added: $(value "$user_env" Path)"
  else
    ! has_key "$user_key\\Kelvane" || fail "$mode: there is a per-user entry too"
    [ "$(value "$user_env" Path)" = "$user_path_before" ] || fail "$mode: the user's PATH changed"
    local system_path=${system_path_before#* }
    [ "$(value "$system_env" Path)" = "${system_path_before%% *} $system_path;$folder" ] ||
      fail "$mode: the system's PATH is not the one before with $folder added: $(value "$system_env" Path)"
  fi
  # Exactly one entry named Kelvane in the list of installed programs.
  local count
  count=$( (win reg query "$user_key" /s; win reg query "$machine_key" /s) | grep -c 'DisplayName    REG_SZ    Kelvane$')
  [ "$count" = 1 ] || fail "$mode: $count entries named Kelvane are installed"
}

# The installed lister lists a program, found through the PATH by a newly started command line
# unless told "no-lookup".
check_lister() {
  local mode=$1 folder=$2 lookup=${3:-lookup} listing program
  program=$(windows_path "$source/examples/border.prg")
  listing=$(win "$folder\\kelvane-list.exe" "$program")
  grep -qx 'C002 STA \$D021' <<<"$listing" && grep -qx 'C014 RTS' <<<"$listing" ||
    fail "$mode: the installed kelvane-list.exe does not list border.prg: $listing"
  [ "$lookup" = no-lookup ] || [ "$(win cmd /c kelvane-list --version)" = "kelvane-list $version" ] ||
    fail "$mode: kelvane-list is not found through the PATH"
}

# The uninstaller as the list of installed programs runs it; it hands over to a copy of itself
# and returns at once, so the test waits until the copy is done.
uninstall() {
  local key=$1 command
  command=$(value "$key" QuietUninstallString)
  command=${command#REG_SZ }
  [ -n "$command" ] || { fail "no QuietUninstallString in $key"; return; }
  eval "wine $(sed 's/\\/\\\\/g' <<<"$command")" </dev/null >/dev/null 2>&1
  for _ in $(seq 300); do
    has_key "$key" || break
    sleep 0.2
  done
  # Wine keeps the copy's process a moment after the key is gone.
  for _ in $(seq 50); do
    [ -z "$(win tasklist 2>/dev/null | grep -i '^Un_\|^Au_')" ] && break
    sleep 0.2
  done
  sleep 1
}

check_removed() {
  local mode=$1 folder=$2 programs dir
  [ "$mode" = user ] && programs=$programs_user || programs=$programs_all
  dir=$(unix_path "$folder")
  ! has_key "$user_key\\Kelvane" || fail "$mode: the per-user entry is still there"
  ! has_key "$machine_key\\Kelvane" || fail "$mode: the all-users entry is still there"
  [ ! -e "$programs/Kelvane.lnk" ] || fail "$mode: the Start menu entry is still there"
  [ ! -e "$dir/docs" ] || fail "$mode: the manual's folder is still there"
  [ "$(value "$user_env" Path)" = "$user_path_before" ] || fail "$mode: the user's PATH is not as before: $(value "$user_env" Path)"
  [ "$(value "$system_env" Path)" = "$system_path_before" ] || fail "$mode: the system's PATH is not as before"
  has_key "$user_key\\Other" || fail "$mode: another program's entry went too"
  [ -e "$programs_user/Other.lnk" ] || fail "$mode: another Start menu entry went too"
  [ ! -e "$user_programs" ] || [ -n "$(ls -A "$user_programs")" ] ||
    fail "$mode: the folder $local_appdata\\Programs that the installer made is still there"
}

# ---- The installer itself: a 64-bit program, of the build's version -------------------------

# Each output read in full before it is searched: a grep -q that stops at the first match would
# end the writer early, and pipefail would count its broken pipe as a failure.
header=$(x86_64-w64-mingw32-objdump -f "$setup")
texts=$(strings -el "$setup")
grep -q 'file format pei-x86-64' <<<"$header" || fail "the installer is not a 64-bit program"
grep -qx "$version" <<<"$texts" || fail "the installer's version resource does not say $version"
grep -qx "Kelvane $version setup" <<<"$texts" || fail "the installer does not describe itself as Kelvane $version setup"

# ---- Per user: over an older version, then once more, then away ----------------------------

# A PATH longer than an NSIS string, with an empty entry, a trailing ";" and a folder whose name
# starts like ours. Wine cuts a PATH this long short when it makes a process's environment, so
# the lister is looked up through the PATH only with the short one further down.
long_path='%SystemRoot%\tools;C:\a b\c;;C:\keep\Kelvane-not'
for n in $(seq 60); do long_path+=";C:\\Long\\Folder number $n"; done
[ ${#long_path} -gt 1024 ] || fail "the long PATH is only ${#long_path} characters"
set_user_path "$long_path;"

makensis -V1 -DVERSION=0.0.1 -DSTAGE="$stage" -DICON="$source/resources/icons/kelvane.ico" \
  -DOUTFILE="$work/old-setup.exe" "$script" >/dev/null || fail "the older installer cannot be built"
wine "$work/old-setup.exe" /S /CurrentUser /PATH=yes </dev/null >/dev/null 2>&1 || fail "the older version does not install"
[ "$(value "$user_key\\Kelvane" DisplayVersion)" = "REG_SZ 0.0.1" ] || fail "the older version is not installed"

wine "$setup" /S /CurrentUser </dev/null >/dev/null 2>&1 || fail "installing over the older version fails"
check_installed user "$user_folder" "$version"
check_lister user "$user_folder" no-lookup
program=$(windows_path "$window_tests")
wine "$program" "$user_folder\\kelvane.exe" "$(windows_path "$font")" \
  --gtest_filter='Kelvane.FileMenuItemsClickedOpenTheirDialogsAndQuit' </dev/null >"$work/window.log" 2>&1 ||
  { cat "$work/window.log" >&2; fail "kelvane.exe from $user_folder does not open its window"; }

wine "$setup" /S /CurrentUser </dev/null >/dev/null 2>&1 || fail "installing a second time fails"
check_installed user "$user_folder" "$version"

# A file of the user's in the program's folder stays, and so does the folder with it.
user_dir=$(unix_path "$user_folder")
echo mine >"$user_dir/mine.lst"
uninstall "$user_key\\Kelvane"
check_removed user "$user_folder"
[ "$(cd "$user_dir" 2>/dev/null && ls)" = mine.lst ] || fail "user: the folder holds other than the user's file: $(ls "$user_dir")"
rm -rf "$user_dir"
rmdir "$user_programs"

# ---- For all users; per user with the PATH looked up ----------------------------------------

set_user_path 'C:\a b\c;%SystemRoot%\tools;'

wine "$setup" /S /AllUsers /PATH=yes </dev/null >/dev/null 2>&1 || fail "installing for all users fails"
check_installed all "$all_folder" "$version"
check_lister all "$all_folder"
# Without a mode, the installation there is, is replaced, with its PATH choice.
wine "$setup" /S </dev/null >/dev/null 2>&1 || fail "installing over the all-users installation fails"
check_installed all "$all_folder" "$version"
uninstall "$machine_key\\Kelvane"
check_removed all "$all_folder"
[ ! -e "$(unix_path "$all_folder")" ] || fail "all: the folder $all_folder is still there"

wine "$setup" /S /PATH=yes </dev/null >/dev/null 2>&1 || fail "installing with the PATH fails"
check_installed user "$user_folder" "$version"
check_lister user "$user_folder"

# ---- Without the PATH, over an installation with it, and a wrong option --------------------

# In a folder of the user's choice, too, which the earlier installation's folder does not override.
other_folder='C:\Tools of mine\Kelvane'
# As a command line types it: /D= last and unquoted, spaces and all.
wine cmd /c "$(windows_path "$setup") /S /PATH=no /D=$other_folder" </dev/null >/dev/null 2>&1 ||
  fail "installing without the PATH fails"
[ -z "$(value "$user_key\\Kelvane" PathEntry)" ] || fail "without the PATH: a PATH entry is recorded"
[ "$(value "$user_env" Path)" = "$user_path_before" ] || fail "without the PATH: the user's PATH changed"
has_key "$user_key\\Kelvane" || fail "without /CurrentUser or /AllUsers: not installed for the current user"
[ "$(value "$user_key\\Kelvane" InstallLocation)" = "REG_SZ $other_folder" ] || fail "/D= is not where it installs"
[ -f "$(unix_path "$other_folder")/kelvane.exe" ] || fail "/D=: no kelvane.exe in $other_folder"
[ ! -e "$user_dir" ] || fail "/D=: the earlier installation's folder is still there"
uninstall "$user_key\\Kelvane"
check_removed user "$other_folder"
[ ! -e "$(unix_path 'C:\Tools of mine')" ] || fail "/D=: the folder C:\Tools of mine that it made is still there"

wine "$setup" /S /PATH=maybe </dev/null >/dev/null 2>&1
status=$?
[ "$status" = 2 ] || fail "/PATH=maybe exits with $status, not 2"
! has_key "$user_key\\Kelvane" || fail "/PATH=maybe installs"

# Nothing named after Kelvane is left in the prefix's registry (written out when its server ends)
# or on its drive.
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
left=$(grep -il kelvane "$WINEPREFIX"/*.reg)
[ -z "$left" ] || fail "the registry still names Kelvane: $(grep -ih kelvane "$WINEPREFIX"/*.reg | head -n 5)"
left=$(find "$WINEPREFIX/drive_c" -iname '*kelvane*')
[ -z "$left" ] || fail "files are left: $left"

[ "$failures" -eq 0 ]

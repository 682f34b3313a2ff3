; The Kelvane installer for 64-bit Windows, built by makensis on Debian (packaging/Windows.cmake):
;   makensis -DVERSION=0.1.0 -DSTAGE=folder -DICON=kelvane.ico -DOUTFILE=setup.exe installer.nsi
; STAGE holds what is installed (kelvane.exe, kelvane-list.exe, README.md, LICENSE.txt, the manual
; in docs\ with manual.nsh naming its files) and the PATH helper pathentry.exe, which only the
; installer and the uninstaller run.
;
; For the current user (no administrator rights needed) or for all users; a Start menu entry;
; optionally the program folder on the PATH; an entry in the list of installed programs. The
; uninstaller takes away what the installer made and nothing else. From the command line:
;   setup.exe /S [/CurrentUser | /AllUsers] [/PATH=yes | /PATH=no] [/D=FOLDER]
;   uninstall.exe /S
; Exit codes: 0 done, 1 cancelled, 2 a wrong option, 740 all users asked for without the rights.

Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef VERSION | STAGE | ICON | OUTFILE
  !error "Give VERSION, STAGE, ICON and OUTFILE with -D"
!endif

; The manual's pages, by name, so that the uninstaller takes away only what was installed.
!include "${STAGE}\manual.nsh"

!define PRODUCT "Kelvane"
!define PUBLISHER "Kelvane contributors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvane"
!define SHORTCUT "$SMPROGRAMS\Kelvane.lnk"
!define ERROR_ELEVATION_REQUIRED 740

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "${PRODUCT}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "Kelvane ${VERSION} setup"
VIAddVersionKey CompanyName "${PUBLISHER}"
VIAddVersionKey LegalCopyright "${PUBLISHER}, MIT licence"

; The mode: per user by default, all users for administrators who choose it; an installation
; that is already there gives its own mode and folder as the defaults.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME InstallLocation
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME InstallLocation
!define MULTIUSER_INSTALLMODE_FUNCTION ModeChosen
!define MULTIUSER_INIT_FUNCTIONQUIT QuitWithoutRights
!define MULTIUSER_USE_PROGRAMFILES64
; The uninstaller finds its mode from where it stands (un.onInit).
!define MULTIUSER_NOUNINSTALL
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!define MUI_WELCOMEPAGE_TEXT "Setup will install Kelvane ${VERSION}, the interactive 6502 disassembler, with its \
command-line twin kelvane-list.$\r$\n$\r$\nNo administrator rights are needed to install it for yourself.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Kelvane is free software under the MIT licence."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartKelvane
!define MUI_FINISHPAGE_RUN_TEXT "Start Kelvane"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE English

Var CommandLineFolder ; /D=, which the mode's default folder must not override
Var CommandLinePath   ; yes or no from /PATH=, empty without it
Var OrphanPathEntry   ; an earlier installation's PATH entry that no uninstaller of it will take out
Var MadeFolder        ; the outermost of the folders around $INSTDIR that the installation makes

; ---- What is installed -------------------------------------------------------------------------

Section "Kelvane" SectionProgram
  SectionIn RO
  Call RemoveEarlierInstallation

  ; SetOutPath makes the folders that lead to $INSTDIR too (%LOCALAPPDATA%\Programs, say);
  ; the uninstaller takes away those that were not there before.
  StrCpy $MadeFolder ""
  ${GetParent} "$INSTDIR" $1
  ${DoUntil} $1 == ""
    ${If} ${FileExists} "$1\*.*"
      ${ExitDo}
    ${EndIf}
    StrCpy $MadeFolder $1
    ${GetParent} "$1" $1
  ${Loop}
  SetOutPath "$INSTDIR"
  File "${STAGE}\kelvane.exe"
  File "${STAGE}\kelvane-list.exe"
  File "${STAGE}\README.md"
  File "${STAGE}\LICENSE.txt"
  SetOutPath "$INSTDIR\docs"
  !insertmacro InstallManual
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "${SHORTCUT}" "$INSTDIR\kelvane.exe" "" "$INSTDIR\kelvane.exe" 0 SW_SHOWNORMAL "" \
    "Interactive 6502 disassembler"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayName "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\kelvane.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" NoRepair 1
  ${If} $MadeFolder != ""
    WriteRegStr SHCTX "${UNINSTALL_KEY}" MadeFolder "$MadeFolder"
  ${EndIf}
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" EstimatedSize $0
SectionEnd

; A per-user installation puts its folder on the user's PATH, an all-users one on the system's,
; so that whoever uninstalls it later can take the entry out again.
Section /o "Add kelvane-list to the PATH" SectionPath
  Call PathScope
  Pop $1
  InitPluginsDir
  File "/oname=$PLUGINSDIR\pathentry.exe" "${STAGE}\pathentry.exe"
  nsExec::ExecToLog '"$PLUGINSDIR\pathentry.exe" add $1 "$INSTDIR"'
  Pop $0
  ${If} $0 == 0
  ${OrIf} $OrphanPathEntry == $INSTDIR
    ; Only an entry this installation made is the uninstaller's to take out.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" PathEntry "$INSTDIR"
  ${ElseIf} $0 == 1
    DetailPrint "$INSTDIR is on the PATH already"
  ${Else}
    MessageBox MB_OK|MB_ICONEXCLAMATION "The PATH could not be changed; $INSTDIR is not on it." /SD IDOK
  ${EndIf}
SectionEnd

; An installation already in this mode, of this version or another, goes first through its own
; uninstaller, which knows its files, so that one installation and one entry remain.
Function RemoveEarlierInstallation
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" InstallLocation
  ${If} $0 == ""
    Return
  ${EndIf}
  ${If} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing Kelvane from $0"
    ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" MadeFolder
    ExecWait '"$0\uninstall.exe" /S /$MultiUser.InstallMode _?=$0'
    ; Run in place, the uninstaller cannot delete itself, nor the folders that hold it.
    Delete "$0\uninstall.exe"
    RMDir "$0"
    Push $0
    Push $1
    Call RemoveMadeFolders
  ${Else}
    ReadRegStr $OrphanPathEntry SHCTX "${UNINSTALL_KEY}" PathEntry
  ${EndIf}
FunctionEnd

; ---- The choices ---------------------------------------------------------------------------------

Function .onInit
  StrCpy $CommandLineFolder $INSTDIR
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PATH=" $1
  ${IfNot} ${Errors}
    ${If} $1 == "yes"
    ${OrIf} $1 == "no"
      StrCpy $CommandLinePath $1
    ${Else}
      MessageBox MB_OK|MB_ICONSTOP "/PATH= takes yes or no, not $\"$1$\"." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
  !insertmacro MULTIUSER_INIT
FunctionEnd

; Called whenever the mode is set: from the command line, by default, or on the mode's page.
Function ModeChosen
  ${If} $CommandLineFolder != ""
    StrCpy $INSTDIR $CommandLineFolder
  ${EndIf}
  ${If} $CommandLinePath == "yes"
    StrCpy $0 1
  ${ElseIf} $CommandLinePath == "no"
    StrCpy $0 0
  ${Else}
    ; The choice of the installation being replaced, if there is one.
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" PathEntry
    ${If} $0 == ""
      StrCpy $0 0
    ${Else}
      StrCpy $0 1
    ${EndIf}
  ${EndIf}
  ${If} $0 == 1
    !insertmacro SelectSection ${SectionPath}
  ${Else}
    !insertmacro UnselectSection ${SectionPath}
  ${EndIf}
FunctionEnd

; Takes away the empty folders around FOLDER (second on the stack) up to MADE (on top), which an
; installation made. Nothing when MADE does not lead to FOLDER.
!macro RemoveMadeFolders un
Function ${un}RemoveMadeFolders
  Exch $R1 ; MADE
  Exch
  Exch $R0 ; FOLDER
  Push $R2
  Push $R3
  StrLen $R2 "$R1\"
  StrCpy $R3 $R0 $R2
  ${If} $R1 != ""
  ${AndIf} $R3 == "$R1\"
    ${GetParent} "$R0" $R2
    ${Do}
      RMDir "$R2"
      ${If} $R2 == $R1
        ${ExitDo}
      ${EndIf}
      ${GetParent} "$R2" $R2
    ${LoopUntil} $R2 == ""
  ${EndIf}
  Pop $R3
  Pop $R2
  Pop $R0
  Pop $R1
FunctionEnd
!macroend
!insertmacro RemoveMadeFolders ""
!insertmacro RemoveMadeFolders "un."

; Through Explorer, so that the program runs with the user's own rights, not with those that an
; administrator's installer was raised to.
Function StartKelvane
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\kelvane.exe"'
FunctionEnd

Function QuitWithoutRights
  SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
  Quit
FunctionEnd

Function PathScope
  ${If} $MultiUser.InstallMode == AllUsers
    Push system
  ${Else}
    Push user
  ${EndIf}
FunctionEnd

; ---- The uninstaller -----------------------------------------------------------------------------

Var UninstallMode

; The uninstaller of an all-users installation is the one whose folder HKLM names. /AllUsers
; or /CurrentUser say it outright (the installer does, when it replaces an installation).
Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/AllUsers" $1
  ${IfNot} ${Errors}
    StrCpy $UninstallMode AllUsers
  ${Else}
    ClearErrors
    ${GetOptions} $0 "/CurrentUser" $1
    ${IfNot} ${Errors}
      StrCpy $UninstallMode CurrentUser
    ${Else}
      ReadRegStr $1 HKLM "${UNINSTALL_KEY}" InstallLocation
      ${If} $1 == $INSTDIR
        StrCpy $UninstallMode AllUsers
      ${Else}
        StrCpy $UninstallMode CurrentUser
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $UninstallMode == AllUsers
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != Admin
      MessageBox MB_OK|MB_ICONSTOP "Kelvane is installed for all users: removing it needs administrator rights." /SD IDOK
      SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" PathEntry
  ${If} $0 != ""
    ${If} $UninstallMode == AllUsers
      StrCpy $1 system
    ${Else}
      StrCpy $1 user
    ${EndIf}
    InitPluginsDir
    File "/oname=$PLUGINSDIR\pathentry.exe" "${STAGE}\pathentry.exe"
    nsExec::ExecToLog '"$PLUGINSDIR\pathentry.exe" remove $1 "$0"'
    Pop $2
  ${EndIf}

  Delete "${SHORTCUT}"
  Delete "$INSTDIR\kelvane.exe"
  Delete "$INSTDIR\kelvane-list.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  !insertmacro RemoveManual
  RMDir "$INSTDIR\docs"
  Delete "$INSTDIR\uninstall.exe"
  ; Left standing when it holds files of the user's, and so are the folders around it.
  RMDir "$INSTDIR"
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" MadeFolder
  Push "$INSTDIR"
  Push $0
  Call un.RemoveMadeFolders
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

; The setup package of the Tavrin Screen Saver: puts the screen saver, its
; files and the installer into the system folder of the Windows directory,
; registers an uninstaller with the system's list of installed programs, and
; then starts the installer, which hands the screen saver to the display
; settings. "/S" runs it silently. Made by make_packages.sh, which defines
; FILES (the files to install), LICENSES (the list of licence files), ICON,
; OUTFILE, MAKER, and the screen saver's VERSION (four numbers) and
; VERSION_TEXT (as the program shows it).

Unicode true
; A 64-bit package: on 64-bit Windows its $SYSDIR is the real system folder,
; not the folder that 32-bit programs are redirected to.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "Tavrin Screen Saver"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TavrinScreenSaver"
; The uninstaller and the licences live in a folder of their own, beside the
; screen saver's files.
!define OWN_FOLDER "$SYSDIR\${PRODUCT}"
!define SCREEN_SAVER "$SYSDIR\${PRODUCT}.scr"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$SYSDIR"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion ${VERSION}
VIFileVersion ${VERSION}
VIAddVersionKey /LANG=1033 ProductName "${PRODUCT}"
VIAddVersionKey /LANG=1033 CompanyName "${MAKER}"
VIAddVersionKey /LANG=1033 FileDescription "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 FileVersion "${VERSION_TEXT}"
VIAddVersionKey /LANG=1033 ProductVersion "${VERSION_TEXT}"
VIAddVersionKey /LANG=1033 LegalCopyright "Free software; licences in ${OWN_FOLDER}\licenses"

Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Jumps to `ours` when `value` (a SCRNSAVE.EXE setting) names our screen
; saver's file: compared by the file it names, so that its short (8.3) name
; or another spelling of the same path counts as well. Uses $8 and $9.
!macro IF_OUR_SCREEN_SAVER value ours
  StrCmp "${value}" "${SCREEN_SAVER}" ${ours}
  GetFullPathName /SHORT $8 "${value}"
  GetFullPathName /SHORT $9 "${SCREEN_SAVER}"
  StrCmp $8 "" +2
  StrCmp $8 $9 ${ours}
!macroend

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Install"
  SetOutPath "$SYSDIR"
  File "${FILES}/Tavrin Screen Saver.scr"
  File "${FILES}/Clock.swf"
  File "${FILES}/s14.mp3"
  File "${FILES}/Scr11.inf"
  File "${FILES}/Tavrin Screen Saver.exe"

  !macro LICENSE_FILE folder path
    SetOutPath "${OWN_FOLDER}\licenses${folder}"
    File "${FILES}/licenses/${path}"
  !macroend
  !macro LICENSE_FOLDER folder
  !macroend
  !include "${LICENSES}"
  !macroundef LICENSE_FILE
  !macroundef LICENSE_FOLDER

  SetOutPath "$SYSDIR"
  WriteUninstaller "${OWN_FOLDER}\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION_TEXT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\Tavrin Screen Saver.scr"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$SYSDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"${OWN_FOLDER}\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"${OWN_FOLDER}\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  ; The installer's batch file hands its command line to rundll32.exe
  ; mangled (the "%l /" in it is read by the command interpreter), so the
  ; package makes the screen saver the user's choice itself, keeping the
  ; previous choice for the uninstaller to put back.
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  !insertmacro IF_OUR_SCREEN_SAVER $0 previous_kept
  WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver" $0
  previous_kept:
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "${SCREEN_SAVER}"

  ; The installer hands the screen saver to the display settings; it ends at
  ; once, so there is nothing to wait for.
  Exec '"$SYSDIR\Tavrin Screen Saver.exe"'
SectionEnd

Section "Uninstall"
  ; Only a choice that is still ours goes back to what it was.
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  !insertmacro IF_OUR_SCREEN_SAVER $0 screen_saver_ours
  Goto screen_saver_done
  screen_saver_ours:
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver"
  StrCmp $1 "" 0 +3
  DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  Goto screen_saver_done
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" $1
  screen_saver_done:

  Delete "$SYSDIR\Tavrin Screen Saver.scr"
  Delete "$SYSDIR\Clock.swf"
  Delete "$SYSDIR\s14.mp3"
  Delete "$SYSDIR\Scr11.inf"
  Delete "$SYSDIR\Tavrin Screen Saver.exe"
  ; The batch file the installer left in the temporary folder.
  Delete "$TEMP\screen.bat"
  !macro LICENSE_FILE folder path
    Delete "${OWN_FOLDER}\licenses\${path}"
  !macroend
  !macro LICENSE_FOLDER folder
    RMDir "${OWN_FOLDER}\licenses${folder}"
  !macroend
  !include "${LICENSES}"
  !macroundef LICENSE_FILE
  !macroundef LICENSE_FOLDER
  RMDir "${OWN_FOLDER}\licenses"
  Delete "${OWN_FOLDER}\Uninstall.exe"
  RMDir "${OWN_FOLDER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; The Windows installer of Tapestra, made by tools/windows/installer.sh from the same folder as
; the zip: a per-user install without administrator rights into %LOCALAPPDATA%\Programs\Tapestra,
; a Start-menu entry, a start at log-in (the current user's Run key; on unless unticked), an
; entry in Apps & features, and an uninstaller that leaves the user's data folder alone.
;
;   makensis -DVERSION=0.2.6 -DDIST=<folder> -DFILES=<uninstall list> -DLICENSE=<file>
;            -DICON=<file.ico> -DOUTFILE=<setup.exe> installer.nsi

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define PUBLISHER "ZENTRO"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tapestra"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The class of the hidden window through which a running Tapestra hears of the session's end.
!define SESSION_CLASS "TapestraSession"

Name "Tapestra"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tapestra"
; An upgrade goes where the earlier version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Tapestra ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Tapestra"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "Tapestra ${VERSION} のインストーラー"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright 2021-2025 Tapestra developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\tapestra.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

; A running Tapestra is asked to end (it saves, as at 終了) and waited for, so that its files can
; be replaced or removed. One that does not end lets the user retry or give up.
!macro EndRunningTapestra un
Function ${un}EndRunningTapestra
  retry:
  FindWindow $0 "${SESSION_CLASS}"
  ${If} $0 = 0
    Return
  ${EndIf}
  System::Call "user32::GetWindowThreadProcessId(p r0, *i .r1)"
  System::Call "kernel32::OpenProcess(i 0x00100000, i 0, i r1) p .r2"
  SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
  ${If} $2 P<> 0
    System::Call "kernel32::WaitForSingleObject(p r2, i 15000) i .r3"
    System::Call "kernel32::CloseHandle(p r2)"
  ${Else}
    Sleep 2000
  ${EndIf}
  FindWindow $0 "${SESSION_CLASS}"
  ${If} $0 <> 0
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Tapestra が終了しません。タスクトレイから Tapestra を終了して「再試行」を押してください。" \
      /SD IDCANCEL IDRETRY retry
    Abort "Tapestra が実行中です。"
  ${EndIf}
FunctionEnd
!macroend
!insertmacro EndRunningTapestra ""
!insertmacro EndRunningTapestra "un."

Section "Tapestra" SecProgram
  SectionIn RO
  Call EndRunningTapestra
  SetOutPath "$INSTDIR"
  ; An earlier version's plug-ins and texts go, so that none of them is loaded by this one.
  !include "${FILES}"
  !insertmacro RemovePackageFolders
  File /r "${DIST}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tapestra.lnk" "$INSTDIR\tapestra.exe" "" "$INSTDIR\tapestra.exe" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tapestra"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tapestra.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
  ; Written again below when the box stays ticked.
  DeleteRegValue HKCU "${RUN_KEY}" "Tapestra"
SectionEnd

Section "ログイン時に Tapestra を起動する" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "Tapestra" '"$INSTDIR\tapestra.exe"'
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Tapestra の本体とライブラリ"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecAutostart} "Windows にログインしたときに Tapestra を起動します"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The program's files, shortcut, Run value and keys go; the data folder
; (%APPDATA%\ZENTRO\Tapestra: pictures, groups, settings) stays, for a later install.
Section "Uninstall"
  Call un.EndRunningTapestra
  Delete "$SMPROGRAMS\Tapestra.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "Tapestra"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  !insertmacro RemovePackageFiles
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

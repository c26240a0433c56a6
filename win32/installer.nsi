; The Windows installer of PX_StringDict_Tools: the dialog and pxdict, their
; manuals, Start-menu shortcuts, an entry among the installed programs and an
; uninstaller. Silent with /S; another folder with /D=FOLDER (last, unquoted).
; makensis -INPUTCHARSET UTF8 -DVERSION=39 -DDIALOG=... -DCLI=... -DDIALOG_MANUAL=...
;          -DCLI_MANUAL=... -DICON=... -DOUTFILE=... installer.nsi
Unicode true
; A 64-bit installer for 64-bit programs (and for a Wine without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

!define PRODUCT "PX_StringDict_Tools"
!define DISPLAY_NAME "Pemberlux 字符串字典工具"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define MENU_FOLDER "$SMPROGRAMS\${DISPLAY_NAME}"

Name "${DISPLAY_NAME} Ver.${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
Icon "${ICON}"
UninstallIcon "${ICON}"

VIProductVersion "${VERSION}.0.0.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "CompanyName" "Pemberlux"
VIAddVersionKey /LANG=2052 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright 2026 the PX_StringDict_Tools developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section
  ; The shortcuts and the entry are the machine's, as the folder is.
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=PX_StringDict_Tools.exe" "${DIALOG}"
  File "/oname=pxdict.exe" "${CLI}"
  File "/oname=PX_StringDict_Tools.txt" "${DIALOG_MANUAL}"
  File "/oname=pxdict.txt" "${CLI_MANUAL}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\${DISPLAY_NAME}.lnk" "$INSTDIR\PX_StringDict_Tools.exe"
  CreateShortcut "${MENU_FOLDER}\使用说明.lnk" "$INSTDIR\PX_StringDict_Tools.txt"
  CreateShortcut "${MENU_FOLDER}\pxdict 命令行说明.lnk" "$INSTDIR\pxdict.txt"
  CreateShortcut "${MENU_FOLDER}\卸载.lnk" "$INSTDIR\uninstall.exe"

  SetRegView 64
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${DISPLAY_NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Pemberlux"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\PX_StringDict_Tools.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ; Only what the installer put there: a folder that holds more stays.
  Delete "$INSTDIR\PX_StringDict_Tools.exe"
  Delete "$INSTDIR\pxdict.exe"
  Delete "$INSTDIR\PX_StringDict_Tools.txt"
  Delete "$INSTDIR\pxdict.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "${MENU_FOLDER}\${DISPLAY_NAME}.lnk"
  Delete "${MENU_FOLDER}\使用说明.lnk"
  Delete "${MENU_FOLDER}\pxdict 命令行说明.lnk"
  Delete "${MENU_FOLDER}\卸载.lnk"
  RMDir "${MENU_FOLDER}"

  SetRegView 64
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

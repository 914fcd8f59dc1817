; The setup program of Pavona for Windows, built by scripts/build-windows.sh with makensis:
;   makensis -DVERSION=1.2 -DFILE_VERSION=1.2.0.0 -DSOURCE=<checkout> -DBUILD=<folder of
;            Pavona.scr and THIRD-PARTY-NOTICES.txt> -DOUTFILE=<setup.exe> Pavona.nsi
; (the "setup" target of the Windows build does so).
; It puts Pavona.scr into the system folder, where the Screen Saver Settings list savers,
; registers an uninstaller in "Apps & features", and may make Pavona the user's screen saver.
; "/S" installs silently, "/S /SCREENSAVER" also makes Pavona the user's screen saver.

Unicode true
; A 64-bit setup program, as Pavona.scr is 64-bit: Windows does not redirect its System32 to
; SysWOW64 as it does for a 32-bit one, and the registry view is the 64-bit one.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinVer.nsh"

!define PRODUCT "Pavona"
!define PUBLISHER "The Pavona developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pavona"
!define DESKTOP_KEY "Control Panel\Desktop"
!define SAVER "$SYSDIR\Pavona.scr"
; Sets the state of the screen saver and tells the running programs (SPI_SETSCREENSAVEACTIVE,
; SPIF_UPDATEINIFILE | SPIF_SENDCHANGE).
!define SetSaverActive "System::Call 'user32::SystemParametersInfoW(i 17, i $0, p 0, i 3)'"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${SOURCE}/resources/pavona.ico"
!define MUI_UNICON "${SOURCE}/resources/pavona.ico"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This will install ${PRODUCT} ${VERSION}, a screen saver that \
    shows a book of your pictures turning its pages in 3D.$\r$\n$\r$\nPavona.scr goes into \
    the Windows system folder, where the Screen Saver Settings list it. Your settings are kept \
    in your own folder, $APPDATA\${PRODUCT}.$\r$\n$\r$\nClick Next to continue."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
; The finish page offers what the user may want next; "/S" skips it (see .onInit).
!define MUI_FINISHPAGE_TITLE "${PRODUCT} is installed"
!define MUI_FINISHPAGE_TEXT "To choose your pictures, pick ${PRODUCT} in the Screen Saver \
    Settings and click $\"Settings...$\". To remove ${PRODUCT}, use Apps && features."
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Use ${PRODUCT} as my screen saver"
!define MUI_FINISHPAGE_RUN_FUNCTION UseAsScreenSaver
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Open the Screen Saver Settings"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenScreenSaverSettings
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Writing to the system folder and to HKLM takes an administrator.
!macro RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "Installing and removing ${PRODUCT} takes administrator \
            rights." /SD IDOK
        ; ERROR_ELEVATION_REQUIRED
        SetErrorLevel 740
        Quit
    ${EndIf}
!macroend

Function .onInit
    SetShellVarContext current
    !insertmacro RequireAdministrator
    ${IfNot} ${AtLeastWin7}
        MessageBox MB_ICONSTOP "${PRODUCT} needs Windows 7 or later." /SD IDOK
        Abort
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext current
    !insertmacro RequireAdministrator
FunctionEnd

Section "-Pavona" SecPavona
    SetOutPath "$SYSDIR"
    File "${BUILD}/Pavona.scr"
    SetOutPath "$INSTDIR"
    File "${BUILD}/THIRD-PARTY-NOTICES.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "${SAVER},0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; In KiB, as Apps & features reads it.
    SectionGetSize ${SecPavona} $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

    ; Silent installs make Pavona the screen saver only when asked for.
    ${If} ${Silent}
        ${GetParameters} $1
        ClearErrors
        ${GetOptions} $1 "/SCREENSAVER" $2
        ${IfNot} ${Errors}
            Call UseAsScreenSaver
        ${EndIf}
    ${EndIf}
SectionEnd

; The current user's screen saver: the file that Windows starts with "/s" and the switch.
Function UseAsScreenSaver
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "${SAVER}"
    WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
    StrCpy $0 1
    ${SetSaverActive}
FunctionEnd

Function OpenScreenSaverSettings
    Exec '"$SYSDIR\control.exe" desk.cpl,,@screensaver'
FunctionEnd

Section "Uninstall"
    Delete "${SAVER}"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    ; The screen-saver setting only while it still names Pavona; another saver chosen since
    ; stays. StrCmp ignores case, as Windows does for file names.
    ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    StrCpy $2 $1 "" -10
    ${If} $2 == "Pavona.scr"
        DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
        StrCpy $0 0
        ${SetSaverActive}
    ${EndIf}

    ; The user's folder choice is theirs: kept unless they say otherwise, and kept when silent.
    ${If} ${FileExists} "$APPDATA\${PRODUCT}\Pavona.ini"
        MessageBox MB_YESNO|MB_ICONQUESTION "Keep your ${PRODUCT} settings \
            ($APPDATA\${PRODUCT}\Pavona.ini) for a later installation?" /SD IDYES IDYES keep
        Delete "$APPDATA\${PRODUCT}\Pavona.ini"
        RMDir "$APPDATA\${PRODUCT}"
        keep:
    ${EndIf}
SectionEnd

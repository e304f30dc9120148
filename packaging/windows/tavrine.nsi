; The Windows installer of Tavrine VPN, made by makensis (Debian's nsis) from the installed tree
; (cmake --install of the Windows build; cmake/WindowsInstaller.cmake runs both). Defines:
;   VERSION       1.0.0            FILE_VERSION  1.0.0.45
;   PUBLISHER     shown in Add/Remove Programs and the file properties
;   STAGE         the installed tree: bin\tavrine.exe and what it loads, licenses\
;   ICON          the installer's and uninstaller's icon (the app's)
;   OUTFILE       the installer to write
;   SIGN          optional: a command that signs the file named after it in place; the
;                 uninstaller and the installer are signed as makensis writes them
;
; Per machine, into Program Files: the program runs elevated, so neither it nor the libraries
; beside it may lie where an ordinary user could replace them. A second install of any version
; replaces the first in place. The uninstaller first lifts any block the app left in the
; firewall (without the app, nothing else could) and removes every user's Launch at Login task,
; then asks before it removes the user's own settings and sign-in.

Unicode true
Target amd64-unicode
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include FileFunc.nsh

!define PRODUCT "Tavrine VPN"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TavrineVPN"
!define PROGRAM "$INSTDIR\bin\tavrine.exe"
; What the app keeps for its user (cmake: QSettings "Tavrine"/"Tavrine", LocalAppData\Tavrine)
; and the sign-in token's name in the Credential Manager.
!define USER_SETTINGS_KEY "Software\Tavrine"
!define USER_DATA_FOLDER "Tavrine"
!define TOKEN_CREDENTIAL "Tavrine/jwt_token"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${FILE_VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!ifdef SIGN
!finalize '${SIGN} "%1"' = 0
!uninstfinalize '${SIGN} "%1"' = 0
!endif

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "${PROGRAM}"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "${PRODUCT}"
    SetShellVarContext all
    ; An earlier version's files go first, so that nothing it shipped and this one does not
    ; stays behind. Only our own folders: the install folder itself may hold nothing else of
    ; ours, but it is never emptied blindly.
    RMDir /r "$INSTDIR\bin"
    RMDir /r "$INSTDIR\licenses"
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "${PROGRAM}" "" "${PROGRAM}" 0

    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "${PROGRAM},0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    ; Without the program nothing could lift a block it left: the machine would stay offline.
    ${If} ${FileExists} "${PROGRAM}"
        nsExec::ExecToStack '"${PROGRAM}" --lift-block --remove-launch-at-login'
        Pop $0
        Pop $1
        DetailPrint "$1"
        ${If} $0 != 0
            MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "${PRODUCT} could not undo all it changed:$\r$\n$\r$\n$1$\r$\nUninstall anyway? Traffic may stay blocked until the firewall's filters of ${PRODUCT} are removed." /SD IDOK IDOK +2
            Abort
        ${EndIf}
    ${EndIf}

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    RMDir /r "$INSTDIR\bin"
    RMDir /r "$INSTDIR\licenses"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    ; The user's own data: settings, the tunnel identity and logs, the sign-in token. Kept
    ; unless the user says otherwise (and in a silent uninstall).
    MessageBox MB_YESNO|MB_ICONQUESTION "Also remove your ${PRODUCT} settings, logs and sign-in from this computer?" /SD IDNO IDNO keep
    SetShellVarContext current
    RMDir /r "$LOCALAPPDATA\${USER_DATA_FOLDER}"
    DeleteRegKey HKCU "${USER_SETTINGS_KEY}"
    nsExec::Exec '"$SYSDIR\cmdkey.exe" /delete:${TOKEN_CREDENTIAL}'
    Pop $0
    keep:
SectionEnd

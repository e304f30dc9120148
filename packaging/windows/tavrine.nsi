; The Windows installer of Tavrine VPN, made by makensis (Debian's nsis) from the installed tree
; (cmake --install of the Windows build; cmake/WindowsInstaller.cmake runs both). Defines:
;   VERSION       1.0.0            FILE_VERSION  1.0.0.45
;   PUBLISHER     shown in Add/Remove Programs and the file properties
;   STAGE         the installed tree: bin\tavrine.exe, bin\tavrine-service.exe and what they
;                 load, licenses\
;   ICON          the installer's and uninstaller's icon (the app's)
;   OUTFILE       the installer to write
;   SIGN          optional: a command that signs the file named after it in place; the
;                 uninstaller and the installer are signed as makensis writes them
;
; Per machine, into Program Files: the system service runs from there as LocalSystem, so
; neither it nor the libraries beside it may lie where an ordinary user could replace them. The
; installer registers and starts the service through the program itself; a second install of
; any version stops the running service first and replaces everything in place. The uninstaller
; removes the service, lifts any block it left in the firewall (without the service, nothing
; else could) and removes every user's Launch at Login task, then asks before it removes the
; user's own settings and sign-in, and the service's state (the device's tunnel identity).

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
!define SERVICE "$INSTDIR\bin\tavrine-service.exe"
; What the app keeps for its user (cmake: QSettings "Tavrine"/"Tavrine", LocalAppData\Tavrine)
; and the sign-in token's name in the Credential Manager.
!define USER_SETTINGS_KEY "Software\Tavrine"
!define USER_DATA_FOLDER "Tavrine"
!define TOKEN_CREDENTIAL "Tavrine/jwt_token"
; The service keeps its state in LocalSystem's profile: the same names under that account.
!define SERVICE_DATA_FOLDER "$SYSDIR\config\systemprofile\AppData\Local\${USER_DATA_FOLDER}"
!define SERVICE_SETTINGS_KEY "S-1-5-18\${USER_SETTINGS_KEY}"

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
    ; The running service (of an earlier version) holds its files open: stopped first. Its
    ; tunnel and block stay as they are, and the new service takes them over when it starts.
    ${If} ${FileExists} "${SERVICE}"
        nsExec::ExecToStack '"${SERVICE}" --stop-service'
        Pop $0
        Pop $1
        DetailPrint "$1"
    ${EndIf}
    ; An earlier version's files go first, so that nothing it shipped and this one does not
    ; stays behind. Only our own folders: the install folder itself may hold nothing else of
    ; ours, but it is never emptied blindly.
    RMDir /r "$INSTDIR\bin"
    RMDir /r "$INSTDIR\licenses"
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    nsExec::ExecToStack '"${SERVICE}" --install-service'
    Pop $0
    Pop $1
    DetailPrint "$1"
    ${If} $0 != 0
        MessageBox MB_OK|MB_ICONEXCLAMATION "The ${PRODUCT} service could not be started:$\r$\n$\r$\n$1$\r$\n${PRODUCT} cannot connect until the service runs. Installing again may help." /SD IDOK
    ${EndIf}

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
    ; The service goes first; then, without the program, nothing could lift a block it left:
    ; the machine would stay offline.
    ${If} ${FileExists} "${SERVICE}"
        nsExec::ExecToStack '"${SERVICE}" --remove-service --lift-block'
        Pop $0
        Pop $1
        DetailPrint "$1"
        ${If} $0 != 0
            MessageBox MB_OKCANCEL|MB_ICONEXCLAMATION "${PRODUCT} could not undo all it changed:$\r$\n$\r$\n$1$\r$\nUninstall anyway? Traffic may stay blocked until the firewall's filters of ${PRODUCT} are removed." /SD IDOK IDOK +2
            Abort
        ${EndIf}
    ${EndIf}
    ${If} ${FileExists} "${PROGRAM}"
        nsExec::ExecToStack '"${PROGRAM}" --remove-launch-at-login'
        Pop $0
        Pop $1
        DetailPrint "$1"
    ${EndIf}

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    RMDir /r "$INSTDIR\bin"
    RMDir /r "$INSTDIR\licenses"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    ; The user's own data: settings, logs, the sign-in token, and the service's state with the
    ; device's tunnel identity. Kept unless the user says otherwise (and in a silent uninstall).
    MessageBox MB_YESNO|MB_ICONQUESTION "Also remove your ${PRODUCT} settings, logs and sign-in from this computer?" /SD IDNO IDNO keep
    RMDir /r "${SERVICE_DATA_FOLDER}"
    DeleteRegKey HKU "${SERVICE_SETTINGS_KEY}"
    SetShellVarContext current
    RMDir /r "$LOCALAPPDATA\${USER_DATA_FOLDER}"
    DeleteRegKey HKCU "${USER_SETTINGS_KEY}"
    nsExec::Exec '"$SYSDIR\cmdkey.exe" /delete:${TOKEN_CREDENTIAL}'
    Pop $0
    keep:
SectionEnd

; Installer of KELN VPN for 64-bit Windows. Built by scripts/make-installer.sh
; with:
;   PROGRAM_DIR   the deployed program folder (scripts/deploy-windows.sh)
;   OUT_FILE      the installer to write
;   FILE_LIST     an include with the uninstaller's Delete and RMDir lines
;   ICON          the installer's icon
;   VERSION_FULL  version text shown to the user, VERSION_NUMBERS a.b.c.d
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"

!define PRODUCT "KELN VPN"
!define SERVICE "KelnVpnService"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KELN VPN"

Name "${PRODUCT}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION_FULL}"

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION_FULL}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION_FULL}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PRODUCT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!if /FileExists "${PROGRAM_DIR}/kelnvpn.exe"
  !define MUI_FINISHPAGE_RUN "$INSTDIR\kelnvpn.exe"
!endif
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP|MB_OK "Для KELN VPN нужна 64-разрядная Windows 10 или новее." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

; Stops the service and waits until the service manager reports it stopped
; (at most 30 s), so that its program file can be replaced or deleted; the
; service lifts any block when it stops. net.exe alone may return while the
; service is still stopping.
!macro StopService un
  Function ${un}StopService
    nsExec::ExecToLog '"$SYSDIR\net.exe" stop ${SERVICE}'
    Pop $0
    System::Call 'advapi32::OpenSCManagerW(p 0, p 0, i 1) p.r1'
    ${If} $1 P<> 0
      ; SERVICE_QUERY_STATUS
      System::Call 'advapi32::OpenServiceW(p r1, w "${SERVICE}", i 4) p.r2'
      ${If} $2 P<> 0
        System::Call '*(i, i, i, i, i, i, i) p.r3'
        StrCpy $4 0
        ${Do}
          System::Call 'advapi32::QueryServiceStatus(p r2, p r3) i.r5'
          System::Call '*$3(i, i .r6)'
          ${If} $5 == 0
          ${OrIf} $6 == 1 ; SERVICE_STOPPED
            ${Break}
          ${EndIf}
          Sleep 250
          IntOp $4 $4 + 1
        ${LoopWhile} $4 < 120
        System::Free $3
        System::Call 'advapi32::CloseServiceHandle(p r2)'
      ${EndIf}
      System::Call 'advapi32::CloseServiceHandle(p r1)'
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro StopService ""
!insertmacro StopService "un."

Section "KELN VPN"
  SetShellVarContext all
  ${If} ${FileExists} "$INSTDIR\KelnVpnService.exe"
    Call StopService
  ${EndIf}

  SetOutPath "$INSTDIR"
  File /r "${PROGRAM_DIR}/*.*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  nsExec::ExecToLog '"$INSTDIR\KelnVpnService.exe" --install'
  Pop $0
  ${If} $0 != 0
    MessageBox MB_ICONSTOP|MB_OK "Не удалось установить службу KELN VPN (код $0)." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}

  ${If} ${FileExists} "$INSTDIR\kelnvpn.exe"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kelnvpn.exe"
  ${EndIf}

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION_FULL}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Call un.StopService
  ; Lifts any block, removes the firewall rules and deletes the service.
  nsExec::ExecToLog '"$INSTDIR\KelnVpnService.exe" --uninstall'
  Pop $0

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Exactly the files this installer put there, then the folders once empty:
  ; a folder the user chose that holds other files keeps them. Each user's
  ; data folder stays in place.
  !include "${FILE_LIST}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

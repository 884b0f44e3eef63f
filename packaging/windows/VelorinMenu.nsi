; The Windows setup of VelorinMenu. A per-user install: no administrator prompt, so that the
; menu's self-update runs the setup unattended and the menu it starts runs as the user who
; clicked (an elevated setup would start it as the elevating account).
;
;   makensis -DVM_BUILD=<setup_build.nsh> -DVM_EXE=<VelorinMenu.exe>
;            -DVM_OUTFILE=<VelorinMenu-1.02.00-setup.exe> VelorinMenu.nsi
;
; setup_build.nsh is written by packaging/windows/CMakeLists.txt: the program's version and
; maker and its data files. The Windows build's target windows_setup runs this;
; scripts/build-windows.sh is the one command.
; Silent with /S; either way the installed menu is started with /I at the end: by the finish
; page's run option when the setup shows its pages, so that it starts while the setup still has
; the foreground and may hand it on (a menu started after the setup's window had gone could not
; come to the front, and its greeting would wait for a click).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include /CHARSET=UTF8 "${VM_BUILD}"
!define VM_NAME "VelorinMenu"
!define VM_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${VM_NAME}"
; The value the menu writes when the user lets it start at logon, and the one of the same name
; Windows adds when the user turns that start off in Task Manager.
!define VM_AUTORUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define VM_APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
; The menu holds this mutex while it runs; nothing of it may be replaced before it is gone.
!define VM_MUTEX "Local\VelorinMenu"
; How long a setup waits for it, in tenths of a second: with its window before it asks the
; user, silent before it gives up (makensis -D may set them).
!ifndef VM_WAIT_SHOWN
  !define VM_WAIT_SHOWN 100
!endif
!ifndef VM_WAIT_SILENT
  !define VM_WAIT_SILENT 600
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

Name "${VM_NAME} ${VM_VERSION}"
OutFile "${VM_OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${VM_NAME}"
; An update goes where the first install went.
InstallDirRegKey HKCU "${VM_UNINSTALL_KEY}" "InstallLocation"

!define MUI_ICON "${VM_ICON}"
!define MUI_UNICON "${VM_ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
; An update goes where the menu is: no folder to choose.
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipFolderOnUpdate
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; The first start after an install sends the install ping.
!define MUI_FINISHPAGE_RUN "$INSTDIR\${VM_NAME}.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "/I"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The menu's own six languages; the first is taken when the user's is none of them.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "Dutch"

!include /CHARSET=UTF8 "${__FILEDIR__}/setup_texts.nsh"

; Waits until no menu runs, looking every 100 ms. A menu that the update started the setup
; from quits at once; one still there after the wait is named to the user, who may retry; a
; silent setup gives up with status 2.
!macro VM_WAIT_FOR_MENU un
Function ${un}WaitForMenu
  StrCpy $R0 0
  ${Do}
    ; SYNCHRONIZE (0x00100000) is enough to see whether the mutex exists.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${VM_MUTEX}") p .r0'
    ${If} $0 == 0
      ${ExitDo}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    ${If} $R0 == 0
      DetailPrint "$(VmWaiting)"
    ${EndIf}
    IntOp $R0 $R0 + 1
    StrCpy $R1 ${VM_WAIT_SHOWN}
    IfSilent 0 +2
      StrCpy $R1 ${VM_WAIT_SILENT}
    ${If} $R0 >= $R1
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(VmMenuRunning)" /SD IDCANCEL IDRETRY +3
        SetErrorLevel 2
        Abort "$(VmMenuRunning)"
      StrCpy $R0 1
    ${EndIf}
    Sleep 100
  ${Loop}
FunctionEnd
!macroend
!insertmacro VM_WAIT_FOR_MENU ""
!insertmacro VM_WAIT_FOR_MENU "un."

Section
  Call WaitForMenu
  SetOutPath "$INSTDIR"
  File "/oname=${VM_NAME}.exe" "${VM_EXE}"
  !insertmacro VM_INSTALL_DATA
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  SetShellVarContext current
  CreateShortcut "$SMPROGRAMS\${VM_NAME}.lnk" "$INSTDIR\${VM_NAME}.exe"

  WriteRegStr HKCU "${VM_UNINSTALL_KEY}" "DisplayName" "${VM_NAME}"
  WriteRegStr HKCU "${VM_UNINSTALL_KEY}" "DisplayVersion" "${VM_VERSION}"
  WriteRegStr HKCU "${VM_UNINSTALL_KEY}" "Publisher" "${VM_PUBLISHER}"
  WriteRegStr HKCU "${VM_UNINSTALL_KEY}" "URLInfoAbout" "${VM_HOMEPAGE}"
  WriteRegStr HKCU "${VM_UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${VM_NAME}.exe"
  WriteRegStr HKCU "${VM_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${VM_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${VM_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${VM_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${VM_UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${VM_UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function SkipFolderOnUpdate
  ReadRegStr $0 HKCU "${VM_UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    Abort
  ${EndIf}
FunctionEnd

; A silent setup shows no finish page: it starts the menu itself, as the finish page would.
Function .onInstSuccess
  IfSilent 0 +2
    Exec '"$INSTDIR\${VM_NAME}.exe" /I'
FunctionEnd

Section Uninstall
  Call un.WaitForMenu
  Delete "$INSTDIR\${VM_NAME}.exe"
  !insertmacro VM_REMOVE_DATA
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: whatever else is there is not ours to remove.
  RMDir "$INSTDIR"

  SetShellVarContext current
  Delete "$SMPROGRAMS\${VM_NAME}.lnk"
  DeleteRegKey HKCU "${VM_UNINSTALL_KEY}"
  DeleteRegValue HKCU "${VM_AUTORUN_KEY}" "${VM_NAME}"
  DeleteRegValue HKCU "${VM_APPROVED_KEY}" "${VM_NAME}"
  ; The menu's temporary folder, which it empties when it quits; only when empty.
  RMDir "$TEMP\${VM_NAME}"
SectionEnd

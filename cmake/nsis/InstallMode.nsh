; For whom Tarvek is installed: the user alone (the default: the user's own programs folder
; and HKEY_CURRENT_USER, no administrator rights), or everyone (Program Files and
; HKEY_LOCAL_MACHINE, for an administrator). The setup program runs with the rights of the
; user who starts it; choosing everyone without administrator rights starts it again with
; them, after Windows has asked.
;
; An installation of Tarvek that is already there, in either place, is upgraded in place: the
; same scope, the same folder, the same choices.

!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvek"
!define ERROR_ELEVATION_REQUIRED 740

Var AllUsers        ; 1: everyone, 0: this user
Var IsAdmin         ; 1 when the setup program has administrator rights
Var FolderGiven     ; 1 when /D named the folder
Var PreviousFolder  ; the folder of the installation being upgraded, or ""
Var ModeOnlyMe
Var ModeEveryone

!macro TARVEK_CHECK_ADMIN
  StrCpy $IsAdmin 0
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $IsAdmin 1
  ${EndIf}
!macroend

; SHCTX, $SMPROGRAMS and the rest for the scope in $AllUsers.
!macro TARVEK_USE_SCOPE
  ${If} $AllUsers = 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
!macroend

; $0: the user's programs folder, %LOCALAPPDATA%\Programs (FOLDERID_UserProgramFiles).
!macro TARVEK_USER_PROGRAMS_FUNCTION UN
Function ${UN}UserProgramsFolder
  GetKnownFolderPath $0 {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}
  ${If} $0 == ""
    SetShellVarContext current
    StrCpy $0 "$LOCALAPPDATA\Programs"
    !insertmacro TARVEK_USE_SCOPE
  ${EndIf}
FunctionEnd
!macroend
!insertmacro TARVEK_USER_PROGRAMS_FUNCTION ""
!insertmacro TARVEK_USER_PROGRAMS_FUNCTION "un."

Function DefaultFolder
  ${If} $AllUsers = 1
    StrCpy $INSTDIR "$PROGRAMFILES64\Tarvek"
  ${Else}
    Call UserProgramsFolder
    StrCpy $INSTDIR "$0\Tarvek"
  ${EndIf}
FunctionEnd

; $PreviousFolder: the folder of the installation in the scope of $AllUsers.
Function FindPrevious
  ${If} $AllUsers = 1
    ReadRegStr $PreviousFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${Else}
    ReadRegStr $PreviousFolder HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
FunctionEnd

; Sets the scope from the command line (/ALLUSERS, /CURRENTUSER) or else from an installation
; already there, and the folder from /D, the installation already there, or the scope.
Function InitInstallMode
  !insertmacro TARVEK_CHECK_ADMIN
  StrCpy $FolderGiven 0
  ${If} $INSTDIR != ""
    StrCpy $FolderGiven 1
  ${EndIf}

  ${GetParameters} $R0
  StrCpy $AllUsers ""
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $0
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CURRENTUSER" $0
  ${IfNot} ${Errors}
    StrCpy $AllUsers 0
  ${EndIf}
  ${If} $AllUsers == ""
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == ""
    ${AndIf} $1 != ""
      StrCpy $AllUsers 1
    ${Else}
      StrCpy $AllUsers 0
    ${EndIf}
  ${EndIf}

  ${If} $AllUsers = 1
  ${AndIf} $IsAdmin = 0
    ClearErrors
    ${GetOptions} $R0 "/ELEVATED" $0
    ${If} ${Silent}
      ; A deployment script must know: Windows's own code for it.
      SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
      Quit
    ${ElseIfNot} ${Errors}
      ; Started again with the rights asked for, and still without them.
      MessageBox MB_ICONEXCLAMATION|MB_OK "Setup did not get administrator rights. Tarvek will be installed for you alone."
      StrCpy $AllUsers 0
    ${Else}
      Call RestartAsAdmin
    ${EndIf}
  ${EndIf}

  Call SetScope
FunctionEnd

; Uses the scope of $AllUsers: the folder of an installation already there, or the default.
Function SetScope
  !insertmacro TARVEK_USE_SCOPE
  Call FindPrevious
  ${If} $FolderGiven = 0
    ${If} $PreviousFolder != ""
      StrCpy $INSTDIR $PreviousFolder
    ${Else}
      Call DefaultFolder
    ${EndIf}
  ${EndIf}
FunctionEnd

Function RestartAsAdmin
  ${GetParameters} $R0
  ClearErrors
  ExecShell "runas" "$EXEPATH" "/ALLUSERS /ELEVATED $R0"
  ${If} ${Errors}
    MessageBox MB_ICONEXCLAMATION|MB_OK "Setup could not be started with administrator rights. Install Tarvek for yourself alone, or ask an administrator."
    Abort
  ${EndIf}
  Quit
FunctionEnd

Function InstallModePage
  ; An upgrade keeps its scope.
  ${If} $PreviousFolder != ""
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Choose Users" "Choose for whom Tarvek is installed."
  nsDialogs::Create 1018
  Pop $0
  System::Call 'advapi32::GetUserNameW(w .r1, *i ${NSIS_MAX_STRLEN})'
  ${NSD_CreateLabel} 0 0 100% 20u "Tarvek can be installed for you alone, or for everyone who uses this computer."
  Pop $0
  ${NSD_CreateRadioButton} 0 30u 100% 12u "&Only for me ($1)"
  Pop $ModeOnlyMe
  ${NSD_CreateLabel} 12u 43u -12u 20u "In your own programs folder. No administrator rights are needed."
  Pop $0
  ${NSD_CreateRadioButton} 0 70u 100% 12u "&Anyone who uses this computer (all users)"
  Pop $ModeEveryone
  ${If} $IsAdmin = 1
    ${NSD_CreateLabel} 12u 83u -12u 20u "In the Program Files folder."
  ${Else}
    ${NSD_CreateLabel} 12u 83u -12u 20u "In the Program Files folder. Setup starts again with administrator rights: Windows will ask for them."
  ${EndIf}
  Pop $0
  ${If} $AllUsers = 1
    ${NSD_Check} $ModeEveryone
  ${Else}
    ${NSD_Check} $ModeOnlyMe
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function InstallModePageLeave
  ${NSD_GetState} $ModeEveryone $0
  ${If} $0 = ${BST_CHECKED}
    ${If} $IsAdmin = 0
      Call RestartAsAdmin
    ${EndIf}
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  Call SetScope
FunctionEnd

; The uninstaller: everyone's installation when it is the one in this folder.
Function un.InitInstallMode
  !insertmacro TARVEK_CHECK_ADMIN
  StrCpy $AllUsers 0
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
  ${AndIf} $1 != $INSTDIR
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers = 1
  ${AndIf} $IsAdmin = 0
    ${If} ${Silent}
      SetErrorLevel ${ERROR_ELEVATION_REQUIRED}
      Quit
    ${EndIf}
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/ELEVATED" $0
    ${IfNot} ${Errors}
      MessageBox MB_ICONSTOP|MB_OK "Tarvek was installed for everyone: removing it needs administrator rights."
      Quit
    ${EndIf}
    ; The uninstaller runs from a copy in the temporary folder; the copy is started again.
    ExecShell "runas" "$EXEPATH" "/ELEVATED $R0"
    Quit
  ${EndIf}
  !insertmacro TARVEK_USE_SCOPE
FunctionEnd

; Adds a folder to, or takes it off, the Path value of an Environment key in the registry.
;
; NSIS's own strings hold at most 1023 characters and a Path often holds more: read into one
; of them and written back, it would lose its end. So the value is read, edited and written in
; memory of its own size, and every other entry stays as it was, byte for byte.
;
;   StrCpy $PathListRoot ${HKEY_CURRENT_USER_PTR}   ; or ${HKEY_LOCAL_MACHINE_PTR}
;   StrCpy $PathListKey "Environment"
;   StrCpy $PathListFolder "$INSTDIR"
;   StrCpy $PathListAdd 1                           ; 1: once, at the end; 0: every entry of it
;   Call EditPathList                               ; un.EditPathList in the uninstaller
;
; An entry is the folder when it names it in any letter case, with or without a final "\".

!include LogicLib.nsh
!include WinMessages.nsh

; The predefined keys as pointers (sign-extended, as Windows defines them).
!define HKEY_CURRENT_USER_PTR -2147483647
!define HKEY_LOCAL_MACHINE_PTR -2147483646
!define SYSTEM_ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Var PathListRoot
Var PathListKey
Var PathListFolder
Var PathListAdd

!macro TARVEK_PATH_LIST_FUNCTION UN
Function ${UN}EditPathList
  !insertmacro TARVEK_PATH_LIST_SAVE
  ; $0 key, $2 type, $3 size in bytes, $4 old value, $5 new value, $6 entry, $8 its end,
  ; $9 where the new value is written, $7 the folder's length, $R6 the folder, $R7 the key.
  StrCpy $R6 $PathListFolder
  StrCpy $R7 $PathListKey
  StrLen $7 $R6
  ; KEY_QUERY_VALUE | KEY_SET_VALUE
  System::Call 'advapi32::RegCreateKeyExW(p $PathListRoot, w R7, i 0, p 0, i 0, i 3, p 0, *p .r0, p 0) i .r1'
  ${If} $1 <> 0
    DetailPrint "The Path in $PathListKey could not be opened (error $1)."
    Goto done
  ${EndIf}
  System::Call 'advapi32::RegQueryValueExW(p r0, w "Path", p 0, *i .r2, p 0, *i .r3) i .r1'
  ${If} $1 = 2
    ; ERROR_FILE_NOT_FOUND: a new value, REG_EXPAND_SZ as Windows makes it
    StrCpy $2 2
    StrCpy $3 0
  ${ElseIf} $1 <> 0
    DetailPrint "The Path in $PathListKey could not be read (error $1)."
    Goto close
  ${ElseIf} $2 <> 1
  ${AndIf} $2 <> 2
    DetailPrint "The Path in $PathListKey is not text; it was left alone."
    Goto close
  ${EndIf}

  ; The old value with room for a terminating NUL that the registry need not hold, the new
  ; with room for one more entry. System::Alloc gives zeroed memory.
  IntOp $1 $3 + 4
  System::Alloc $1
  Pop $4
  IntOp $1 $7 * 2
  IntOp $1 $1 + $3
  IntOp $1 $1 + 8
  System::Alloc $1
  Pop $5
  ${If} $3 > 0
    System::Call 'advapi32::RegQueryValueExW(p r0, w "Path", p 0, p 0, p r4, *i r3 r3) i .r1'
    ${If} $1 <> 0
      DetailPrint "The Path in $PathListKey could not be read (error $1)."
      Goto free
    ${EndIf}
  ${EndIf}

  StrCpy $9 $5
  StrCpy $R3 0 ; an entry was written
  System::Call 'kernel32::lstrlenW(p r4) i .r1'
  ${If} $1 > 0
    StrCpy $6 $4
    ${Do}
      StrCpy $R1 0 ; the last entry
      System::Call 'shlwapi::StrChrW(p r6, i 59) p .r8'
      ${If} $8 P= 0
        System::Call 'kernel32::lstrlenW(p r6) i .r1'
        IntOp $1 $1 * 2
        IntPtrOp $8 $6 + $1
        StrCpy $R1 1
      ${EndIf}
      IntPtrOp $R0 $8 - $6
      IntOp $R0 $R0 / 2
      StrCpy $R2 $R0
      ${If} $R2 > 0
        IntPtrOp $1 $8 - 2
        System::Call '*$1(&i2 .R4)'
        ${If} $R4 = 92
          IntOp $R2 $R2 - 1
        ${EndIf}
      ${EndIf}
      StrCpy $R5 0 ; the folder's own entry
      ${If} $R2 = $7
      ${AndIf} $7 > 0
        System::Call 'shlwapi::StrCmpNIW(p r6, w R6, i r7) i .r1'
        ${If} $1 = 0
          StrCpy $R5 1
        ${EndIf}
      ${EndIf}
      ${If} $R5 = 0
        ${If} $R3 = 1
          System::Call '*$9(&i2 59)'
          IntPtrOp $9 $9 + 2
        ${EndIf}
        IntOp $1 $R0 * 2
        System::Call 'kernel32::RtlMoveMemory(p r9, p r6, p r1)'
        IntPtrOp $9 $9 + $1
        StrCpy $R3 1
      ${EndIf}
      ${If} $R1 = 1
        ${Break}
      ${EndIf}
      IntPtrOp $6 $8 + 2
    ${Loop}
  ${EndIf}

  ${If} $PathListAdd = 1
    ; after a separator, unless the value is empty or already ends in one
    ${If} $R3 = 1
      IntPtrOp $1 $9 - 2
      System::Call '*$1(&i2 .R4)'
      ${If} $R4 <> 59
        System::Call '*$9(&i2 59)'
        IntPtrOp $9 $9 + 2
      ${EndIf}
    ${EndIf}
    System::Call 'kernel32::lstrcpyW(p r9, w R6)'
  ${EndIf}

  System::Call 'kernel32::lstrcmpW(p r4, p r5) i .r1'
  ${If} $1 <> 0
    System::Call 'kernel32::lstrlenW(p r5) i .r1'
    ${If} $1 = 0
      System::Call 'advapi32::RegDeleteValueW(p r0, w "Path") i .r1'
    ${Else}
      IntOp $1 $1 + 1
      IntOp $1 $1 * 2
      System::Call 'advapi32::RegSetValueExW(p r0, w "Path", i 0, i r2, p r5, i r1) i .r1'
    ${EndIf}
    ${If} $1 <> 0
      DetailPrint "The Path in $PathListKey could not be written (error $1)."
    ${EndIf}
    ; Explorer, and what it starts from now on, takes the new Path.
    System::Call 'user32::SendMessageTimeoutW(p ${HWND_BROADCAST}, i ${WM_SETTINGCHANGE}, p 0, w "Environment", i 2, i 5000, *p .r1)'
  ${EndIf}
free:
  System::Free $4
  System::Free $5
close:
  System::Call 'advapi32::RegCloseKey(p r0)'
done:
  !insertmacro TARVEK_PATH_LIST_RESTORE
FunctionEnd
!macroend

!macro TARVEK_PATH_LIST_SAVE
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
!macroend

!macro TARVEK_PATH_LIST_RESTORE
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
!macroend

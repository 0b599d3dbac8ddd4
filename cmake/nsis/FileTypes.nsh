; The file types of Tarvek, in SHCTX\Software\Classes (the user's own classes, or the
; machine's for everyone).
;
; Recordings (.wdq, .wdh and .whc, one format) open in Tarvek: their default verb, "Convert
; with Tarvek", runs tarvek.exe "FILE", which converts the file and ends. A program that had
; the extension before is kept aside in the extension's key and given it back on uninstall.
; C3D files only get Tarvek among the programs offered by "Open with": the user's default
; program for them stays as it was.

!include LogicLib.nsh

!define PROGID_RECORDING "Brenic.Tarvek.Recording"
!define PROGID_C3D "Brenic.Tarvek.C3d"
; Where the extension's previous program is kept while Tarvek has it.
!define PREVIOUS_PROGID_VALUE "Brenic.Tarvek.Previous"

!macro TARVEK_WRITE_PROGID PROGID DESCRIPTION VERB
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "${DESCRIPTION}"
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "FriendlyTypeName" "${DESCRIPTION}"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$\"$INSTDIR\tarvek.exe$\",0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell" "" "open"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open" "" "${VERB}"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" "$\"$INSTDIR\tarvek.exe$\" $\"%1$\""
!macroend

; Makes Tarvek the extension's program, keeping the one it had.
!macro TARVEK_TAKE_EXTENSION EXT
  ReadRegStr $0 SHCTX "Software\Classes\${EXT}" ""
  ${If} $0 != ""
  ${AndIf} $0 != "${PROGID_RECORDING}"
    WriteRegStr SHCTX "Software\Classes\${EXT}" "${PREVIOUS_PROGID_VALUE}" $0
  ${EndIf}
  WriteRegStr SHCTX "Software\Classes\${EXT}" "" "${PROGID_RECORDING}"
  WriteRegNone SHCTX "Software\Classes\${EXT}\OpenWithProgids" "${PROGID_RECORDING}"
!macroend

; Gives the extension back to the program it had, when Tarvek still has it.
!macro TARVEK_RELEASE_EXTENSION EXT PROGID
  ReadRegStr $0 SHCTX "Software\Classes\${EXT}" ""
  ReadRegStr $1 SHCTX "Software\Classes\${EXT}" "${PREVIOUS_PROGID_VALUE}"
  ${If} $0 == "${PROGID}"
    ${If} $1 != ""
      WriteRegStr SHCTX "Software\Classes\${EXT}" "" $1
    ${Else}
      DeleteRegValue SHCTX "Software\Classes\${EXT}" ""
    ${EndIf}
  ${EndIf}
  DeleteRegValue SHCTX "Software\Classes\${EXT}" "${PREVIOUS_PROGID_VALUE}"
  DeleteRegValue SHCTX "Software\Classes\${EXT}\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\${EXT}\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\${EXT}"
!macroend

!macro TARVEK_REGISTER_FILE_TYPES
  !insertmacro TARVEK_WRITE_PROGID "${PROGID_RECORDING}" "WDQ Recording" "Convert with Tarvek"
  !insertmacro TARVEK_TAKE_EXTENSION ".wdq"
  !insertmacro TARVEK_TAKE_EXTENSION ".wdh"
  !insertmacro TARVEK_TAKE_EXTENSION ".whc"
  !insertmacro TARVEK_WRITE_PROGID "${PROGID_C3D}" "C3D File" "Open with Tarvek"
  WriteRegNone SHCTX "Software\Classes\.c3d\OpenWithProgids" "${PROGID_C3D}"
!macroend

!macro TARVEK_UNREGISTER_FILE_TYPES
  !insertmacro TARVEK_RELEASE_EXTENSION ".wdq" "${PROGID_RECORDING}"
  !insertmacro TARVEK_RELEASE_EXTENSION ".wdh" "${PROGID_RECORDING}"
  !insertmacro TARVEK_RELEASE_EXTENSION ".whc" "${PROGID_RECORDING}"
  !insertmacro TARVEK_RELEASE_EXTENSION ".c3d" "${PROGID_C3D}"
  DeleteRegKey SHCTX "Software\Classes\${PROGID_RECORDING}"
  DeleteRegKey SHCTX "Software\Classes\${PROGID_C3D}"
!macroend

; "Open with" shows the program as "Tarvek" and offers it for these types; Run (Win+R) and
; the command prompt's start find tarvek.exe by name.
!macro TARVEK_REGISTER_APPLICATION
  WriteRegStr SHCTX "Software\Classes\Applications\tarvek.exe" "FriendlyAppName" "Tarvek"
  WriteRegStr SHCTX "Software\Classes\Applications\tarvek.exe\shell\open\command" "" "$\"$INSTDIR\tarvek.exe$\" $\"%1$\""
  WriteRegStr SHCTX "Software\Classes\Applications\tarvek.exe\SupportedTypes" ".wdq" ""
  WriteRegStr SHCTX "Software\Classes\Applications\tarvek.exe\SupportedTypes" ".wdh" ""
  WriteRegStr SHCTX "Software\Classes\Applications\tarvek.exe\SupportedTypes" ".whc" ""
  WriteRegStr SHCTX "Software\Classes\Applications\tarvek.exe\SupportedTypes" ".c3d" ""
  WriteRegStr SHCTX "Software\Microsoft\Windows\CurrentVersion\App Paths\tarvek.exe" "" "$INSTDIR\tarvek.exe"
!macroend

!macro TARVEK_UNREGISTER_APPLICATION
  DeleteRegKey SHCTX "Software\Classes\Applications\tarvek.exe"
  DeleteRegKey SHCTX "Software\Microsoft\Windows\CurrentVersion\App Paths\tarvek.exe"
!macroend

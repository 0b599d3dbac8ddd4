# The check of the Windows setup program, sourced by tools/check-packages (which gives it
# fail, $root and $work, a folder removed at the end), run on an Xvfb screen.
#
# Everything happens in a Wine prefix of its own, made for the check, as on a new PC: one
# wineserver for the whole check, Wine's menu builder off (it would copy the Start menu and
# the file types into this machine's desktop).

setup_wine() {
    "$wine" "$@" </dev/null 2>>"$work/wine.log"
}

# The registry under ROOT (HKCU or HKLM), as text.
setup_export() {
    setup_wine reg export "$1" "$work/export.reg" /y >/dev/null || fail "reg export $1: $(tail -n 3 "$work/wine.log")"
    iconv -f UTF-16 -t UTF-8 "$work/export.reg" | tr -d '\r'
}

# The registry of the user, and with "machine" that of the machine too (its export takes a
# few seconds).
setup_snapshot() {
    { setup_export HKCU; [ "${1-}" != machine ] || setup_export HKLM; } >"$work/registry.txt"
}

# The keys of the last snapshot, sorted; without those Wine makes for itself as programs run
# (its own state, and the network cards when a program first asks for them).
setup_keys() {
    grep '^\[' "$work/registry.txt" | grep -v -e '^\[HKEY_CURRENT_USER\\Software\\Wine\\' \
        -e '\\CurrentVersion\\NetworkCards\\' | sort
}

# The value NAME (@ for the default) of KEY in the last snapshot, unescaped; fails when absent.
setup_value() {
    local line
    line=$(awk -v key="[$1]" -v name="$2" '
        /^\[/ { inside = ($0 == key); next }
        inside && index($0, (name == "@" ? "@=" : "\"" name "\"=")) == 1 { print; exit }' "$work/registry.txt")
    [ -n "$line" ] || return 1
    line=${line#*=}
    case $line in
        \"*) line=${line#\"}; line=${line%\"}; line=${line//\\\"/\"}; echo "${line//\\\\/\\}" ;;
        dword:*) echo $((16#${line#dword:})) ;;
        *) echo "$line" ;;
    esac
}

setup_expect() {
    local value
    value=$(setup_value "$1" "$2") || fail "no value $2 in $1"
    [ "$value" = "$3" ] || fail "$1 $2 is '$value', not '$3'"
}

setup_has_key() {
    grep -qxF "[$1]" "$work/registry.txt"
}

# The user's Path, as it is stored (REG_EXPAND_SZ is exported as hex bytes).
setup_user_path() {
    setup_wine reg query 'HKCU\Environment' /v Path | tr -d '\r' | sed -n 's/^    Path    REG_[A-Z_]*    //p'
}

# The number of entries named Tarvek in the apps lists of the user and of the machine.
setup_entries() {
    grep -c '^\[HKEY_\(CURRENT_USER\|LOCAL_MACHINE\)\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarvek\]$' \
        "$work/registry.txt" || true
}

# Waits until PATH is gone (an uninstaller runs on from a copy of itself after it returns).
setup_wait_gone() {
    local n
    for n in $(seq 600); do
        [ -e "$1" ] || return 0
        sleep 0.1
    done
    fail "$1 is still there a minute after the uninstaller started"
}

# Saves the window titled TITLE, with its frame, as a PNG picture.
setup_picture() {
    local title=$1 out=$2 id="" n root parent
    for n in $(seq 600); do
        id=$(xwininfo -root -tree | grep -F "\"$title\":" | awk '{ print $1; exit }' || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || fail "no window \"$title\" within a minute"
    # Its first paint, once mapped; the picture is of what a user sees.
    sleep 2
    # The window manager's frame holds it: the picture takes that in.
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    while parent=$(xwininfo -tree -id "$id" | awk '/Parent window id:/ { print $4 }') && [ "$parent" != "$root" ]; do
        id=$parent
    done
    xwd -silent -id "$id" | xwdtopnm 2>/dev/null | pnmtopng >"$out"
}

check_setup() {
    local setup build cli picture version older nsi prefix user dir windir program_dir
    local classes uninstall user_path long pid n command
    setup=$(realpath "$1")
    build=$(realpath "$2")
    cli=$(realpath "$3")
    picture=${4:+$(realpath -m "$4")}
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    wine=$(sed -n 's/^TARVEK_WINE:FILEPATH=//p' "$build/CMakeCache.txt")
    wineserver=$(sed -n 's/^TARVEK_WINESERVER:FILEPATH=//p' "$build/CMakeCache.txt")
    [ -n "$wine" ] || wine=/usr/lib/wine/wine64
    [ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver

    # An older build of the same setup program, for the upgrade.
    nsi=$(find "$build/_CPack_Packages" -path '*/NSIS/project.nsi' | head -n 1)
    [ -n "$nsi" ] || fail "no NSIS script of cpack in $build/_CPack_Packages"
    older=0.9.0.0
    # zlib packs it in a third of lzma's time.
    makensis -V1 '-XSetCompressor /FINAL zlib' -DVERSION=$older -DOUTFILE="$work/older-setup.exe" "$nsi" >/dev/null ||
        fail "makensis could not make the older build"

    prefix=$work/wine
    export WINEPREFIX=$prefix WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d"
    trap '"$wineserver" -k 2>/dev/null && "$wineserver" -w; rm -rf "$work"' EXIT
    mkdir "$prefix"
    "$wineserver" -p
    setup_wine wineboot --init || fail "could not make a Wine prefix"

    user=$(id -un)
    windir="C:\\users\\$user\\AppData\\Local\\Programs\\Tarvek"
    dir="$prefix/drive_c/users/$user/AppData/Local/Programs/Tarvek"
    program_dir="$prefix/drive_c/Program Files/Tarvek"
    classes='HKEY_CURRENT_USER\Software\Classes'
    uninstall='HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvek'

    # The first page, as a user meets it.
    if [ -n "$picture" ]; then
        openbox >/dev/null 2>&1 &
        pid=$!
        for n in $(seq 600); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
        "$wine" "$setup" </dev/null 2>>"$work/wine.log" &
        setup_picture "Tarvek $version Setup" "$picture"
        kill "$!" "$pid"
        wait "$!" "$pid" 2>/dev/null || true
        echo "$(basename "$setup"): its first page is in $picture"
    fi

    # What a user may have before: a Path of their own and another program for .wdq files.
    user_path='%USERPROFILE%\bin;C:\Tools'
    setup_wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$user_path" /f >/dev/null
    setup_wine reg add 'HKCU\Software\Classes\.wdq' /ve /d Other.Recording /f >/dev/null
    setup_snapshot machine
    setup_keys >"$work/keys-before.txt"
    (cd "$prefix/drive_c" && find . -path ./users/"$user"/Temp -prune -o -print | sort) >"$work/files-before.txt"

    # An older version, then this one over it with tarvek-cli on the Path, then this one again.
    setup_wine "$work/older-setup.exe" /S || fail "the older setup program failed"
    setup_snapshot
    setup_expect "$uninstall" DisplayVersion "$older"
    setup_wine "$setup" /S /ADDTOPATH || fail "$(basename "$setup") /S /ADDTOPATH failed over an older version"
    setup_snapshot
    [ "$(setup_entries)" = 1 ] || fail "$(setup_entries) entries in the apps lists after an upgrade"
    setup_expect "$uninstall" DisplayVersion "$version"
    setup_wine "$setup" /S || fail "$(basename "$setup") /S failed over the same version"
    setup_snapshot machine
    [ "$(setup_entries)" = 1 ] || fail "$(setup_entries) entries in the apps lists after installing again"

    for n in tarvek-cli.exe tarvek-mkwdq.exe tarvek-uninstall.exe README.md LICENSE.txt examples/left-quad.wdq \
        docs/screenshot-main-window.png; do
        [ -f "$dir/$n" ] || fail "$n is not in the installation folder"
    done
    for n in "Tarvek README.lnk" "Uninstall Tarvek.lnk"; do
        [ -f "$prefix/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tarvek/$n" ] ||
            fail "no Start menu entry $n"
    done
    setup_expect "$uninstall" DisplayName Tarvek
    setup_expect "$uninstall" Publisher Brenic
    setup_expect "$uninstall" InstallLocation "$windir"
    setup_expect "$uninstall" UninstallString "\"$windir\\tarvek-uninstall.exe\""
    setup_expect "$uninstall" QuietUninstallString "\"$windir\\tarvek-uninstall.exe\" /S"
    setup_expect "$uninstall" AddToPath 1
    [ "$(setup_value "$uninstall" EstimatedSize)" -gt 100 ] || fail "EstimatedSize is not the size in KiB"
    setup_value "$uninstall" DisplayIcon >/dev/null || fail "no DisplayIcon"
    setup_keys | grep '^\[HKEY_LOCAL_MACHINE' | diff <(grep '^\[HKEY_LOCAL_MACHINE' "$work/keys-before.txt") - \
        >"$work/machine.diff" || fail "a setup for the user alone made keys in HKEY_LOCAL_MACHINE: $(grep '^>' "$work/machine.diff")"
    [ "$(setup_user_path)" = "$user_path;$windir" ] || fail "the Path is not the user's with the folder at its end"

    mkdir "$work/linux" "$work/windows" "$work/cli"
    cp "$root/examples/left-quad.wdq" "$work/linux/"
    (cd "$work/linux" && "$cli" left-quad.wdq >/dev/null)
    # tarvek-cli.exe as a command prompt finds it.
    cp "$root/examples/left-quad.wdq" "$work/cli/"
    (cd "$work/cli" && setup_wine cmd /c tarvek-cli left-quad.wdq >/dev/null) ||
        fail "tarvek-cli on the Path did not convert left-quad.wdq"
    cmp "$work/linux/left-quad.c3d" "$work/cli/left-quad.c3d"
    echo "$(basename "$setup"): the installed tarvek-cli.exe, found on the Path, writes the bytes of the Linux build"

    if [ -f "$dir/tarvek.exe" ]; then
        [ -f "$prefix/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tarvek/Tarvek.lnk" ] ||
            fail "no Start menu entry Tarvek.lnk"
        setup_expect "$uninstall" DisplayIcon "\"$windir\\tarvek.exe\",0"
        setup_expect "$classes\\Brenic.Tarvek.Recording\\shell" @ open
        setup_expect "$classes\\Brenic.Tarvek.Recording\\shell\\open" @ "Convert with Tarvek"
        setup_expect "$classes\\Brenic.Tarvek.Recording\\shell\\open\\command" @ "\"$windir\\tarvek.exe\" \"%1\""
        for n in .wdq .wdh .whc; do
            setup_expect "$classes\\$n" @ Brenic.Tarvek.Recording
            setup_has_key "$classes\\$n\\OpenWithProgids" || fail "$n has no OpenWithProgids"
        done
        setup_expect "$classes\\.wdq" Brenic.Tarvek.Previous Other.Recording
        setup_value "$classes\\.c3d" @ >/dev/null && fail ".c3d got a default program"
        setup_has_key "$classes\\.c3d\\OpenWithProgids" || fail ".c3d has no Open with entry"
        setup_expect "$classes\\Brenic.Tarvek.C3d\\shell\\open\\command" @ "\"$windir\\tarvek.exe\" \"%1\""

        # Wine's shell reads the machine's file types only (Windows merges the user's over
        # them): the command of the user's verb is run here as Windows's shell runs it, and
        # Wine's shell opens a .wdq file below, once installed for everyone.
        command=$(setup_value "$classes\\Brenic.Tarvek.Recording\\shell\\open\\command" @)
        [[ $command =~ ^\"([^\"]+)\"\ \"%1\"$ ]] || fail "the open verb's command is $command"
        cp "$root/examples/left-quad.wdq" "$work/windows/"
        timeout 120 "$wine" "${BASH_REMATCH[1]}" "$(setup_wine winepath -w "$work/windows/left-quad.wdq")" \
            </dev/null 2>>"$work/wine.log" || fail "the open verb's command did not convert left-quad.wdq"
        cmp "$work/linux/left-quad.c3d" "$work/windows/left-quad.c3d"
        echo "$(basename "$setup"): the open verb's command converts a .wdq file to the bytes of the Linux build"
    else
        # A build without the desktop program: the settings key made as it would.
        setup_wine reg add 'HKCU\Software\Brenic\Tarvek' /v Recent /d left-quad.wdq /f >/dev/null
    fi
    setup_snapshot
    setup_has_key 'HKEY_CURRENT_USER\Software\Brenic\Tarvek' || fail "the program left no settings key"

    # Uninstalled as the apps list does it, silently: it goes on from a copy of itself.
    setup_wine "$dir/tarvek-uninstall.exe" /S || fail "the uninstaller failed"
    setup_wait_gone "$dir"
    setup_wait_gone "$prefix/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tarvek"
    setup_snapshot machine
    setup_keys >"$work/keys-after.txt"
    if ! diff "$work/keys-before.txt" "$work/keys-after.txt" >"$work/keys.diff"; then
        grep '^[<>]' "$work/keys.diff" | grep -vxF -e '> [HKEY_CURRENT_USER\Software\Brenic]' \
            -e '> [HKEY_CURRENT_USER\Software\Brenic\Tarvek]' >"$work/keys-left.txt" &&
            fail "the registry keys differ from before the installation: $(cat "$work/keys-left.txt")"
    fi
    setup_has_key 'HKEY_CURRENT_USER\Software\Brenic\Tarvek' || fail "the uninstaller removed the settings key"
    [ "$(setup_user_path)" = "$user_path" ] || fail "the Path is not the user's again after the uninstall"
    setup_expect "$classes\\.wdq" @ Other.Recording
    setup_value "$classes\\.wdq" Brenic.Tarvek.Previous >/dev/null && fail ".wdq kept the previous program's name"
    (cd "$prefix/drive_c" && find . -path ./users/"$user"/Temp -prune -o -print | sort) >"$work/files-after.txt"
    diff "$work/files-before.txt" "$work/files-after.txt" >/dev/null ||
        fail "files left or taken after the uninstall: $(diff "$work/files-before.txt" "$work/files-after.txt" | grep '^[<>]')"
    echo "$(basename "$setup"): installed for the user over an older version, and again; uninstalled:" \
        "no file or key of it left but the settings key"

    # For everyone; then for the user again into a folder of its own, uninstalled with the
    # settings.
    setup_wine "$setup" /S /ALLUSERS || fail "$(basename "$setup") /S /ALLUSERS failed"
    [ -f "$program_dir/tarvek-cli.exe" ] || fail "/ALLUSERS did not install into Program Files"
    setup_snapshot machine
    setup_has_key 'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvek' ||
        fail "/ALLUSERS wrote no uninstall key in HKEY_LOCAL_MACHINE"
    [ "$(setup_entries)" = 1 ] || fail "$(setup_entries) entries in the apps lists for everyone"
    if [ -f "$program_dir/tarvek.exe" ]; then
        # A double click: the shell's open verb, on the window system.
        rm "$work/windows/left-quad.c3d"
        timeout 120 "$wine" start /wait /unix "$work/windows/left-quad.wdq" </dev/null 2>>"$work/wine.log" ||
            fail "the shell's open verb of a .wdq file failed"
        cmp "$work/linux/left-quad.c3d" "$work/windows/left-quad.c3d"
        echo "$(basename "$setup"): a .wdq file opened from the shell is converted to the bytes of the Linux build"
    fi
    setup_wine "$program_dir/tarvek-uninstall.exe" /S || fail "the uninstaller for everyone failed"
    setup_wait_gone "$program_dir"
    # A Path longer than NSIS's strings (1023 characters) keeps every entry. (Wine itself
    # does not search such a Path: tarvek-cli was looked for on a short one above.)
    long=$(for n in $(seq 100); do printf 'C:\\Tools\\folder-number-%03d;' "$n"; done)
    long="$user_path;${long}D:\\last"
    setup_wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$long" /f >/dev/null
    # /D= takes the rest of the line as it is, unquoted: a command prompt passes it so.
    setup_wine cmd /c "$(setup_wine winepath -w "$setup") /S /ADDTOPATH /D=C:\Lab Tools\Tarvek" ||
        fail "$(basename "$setup") /S /ADDTOPATH /D= failed after an uninstall"
    [ -f "$prefix/drive_c/Lab Tools/Tarvek/tarvek-cli.exe" ] || fail "/D= did not install into its folder"
    [ "$(setup_user_path)" = "$long;C:\Lab Tools\Tarvek" ] || fail "a Path of ${#long} characters lost entries"
    setup_wine "$prefix/drive_c/Lab Tools/Tarvek/tarvek-uninstall.exe" /S /REMOVESETTINGS ||
        fail "the uninstaller /REMOVESETTINGS failed"
    setup_wait_gone "$prefix/drive_c/Lab Tools/Tarvek"
    rmdir "$prefix/drive_c/Lab Tools"
    [ "$(setup_user_path)" = "$long" ] || fail "a Path of ${#long} characters is not as it was after the uninstall"
    setup_wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$user_path" /f >/dev/null
    setup_snapshot machine
    setup_has_key 'HKEY_CURRENT_USER\Software\Brenic\Tarvek' && fail "/REMOVESETTINGS left the settings key"
    setup_keys | diff "$work/keys-before.txt" - >/dev/null ||
        fail "keys left after an installation for everyone and an uninstall with the settings:" \
            "$(setup_keys | diff "$work/keys-before.txt" - | grep '^[<>]')"
    echo "$(basename "$setup"): installed and uninstalled for everyone; into a folder of its own," \
        "uninstalled with the settings, a Path of ${#long} characters kept"
}

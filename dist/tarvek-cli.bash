# bash completion for tarvek-cli                           -*- shell-script -*-
# The options are read from tarvek-cli --help when completing, so that they follow the
# program; file arguments are recordings (in any letter case) and folders, and C3D files
# too once --csv or --info is on the line.

_tarvek_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --help | --version | -j | --jobs)
            return
            ;;
        -o | --output-dir)
            _filedir -d
            return
            ;;
    esac
    $split && return

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    local word
    for word in "${words[@]}"; do
        case $word in
            --cs | --csv | --in | --inf | --info)
                _filedir '@([wW][dD][qQ]|[wW][dD][hH]|[wW][hH][cC]|[cC]3[dD])'
                return
                ;;
        esac
    done
    _filedir '@([wW][dD][qQ]|[wW][dD][hH]|[wW][hH][cC])'
} &&
    complete -F _tarvek_cli tarvek-cli

# ex: filetype=sh

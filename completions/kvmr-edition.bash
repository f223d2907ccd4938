# bash completion for kvmr-edition and kvmr.
#
# The commands, their options and the values an option takes (formats, sheets, orders) are
# read from the program's own help, so they never fall behind it; keywords and geo codes
# from the edition the command line names (or the default one) with `kvmr-edition list`.

# The program's help for a command ("" for the whole usage), its lines joined into one,
# without the line whose --out=DIR shows the '=' form of any option.
_kvmr_edition_help() {
    local prog=$1 command=$2
    if [[ -n $command ]]; then
        "$prog" "$command" --help 2>/dev/null
    else
        "$prog" --help 2>/dev/null
    fi | grep -v "may also follow it after" | tr -s ' \n' '  ' | sed 's/| /|/g'
}

# The edition the words name: the first word after the command that is a folder holding an
# edition; none, and `list` takes the default.
_kvmr_edition_dir() {
    local i w
    for ((i = 2; i < cword; i++)); do
        w=${words[i]/#\~/$HOME}
        [[ $w != -* && -f $w/KVMR.CDB ]] && { printf '%s\n' "$w"; return; }
    done
}

_kvmr_edition() {
    local cur prev words cword
    if declare -F _init_completion > /dev/null; then
        _init_completion || return
    else
        words=("${COMP_WORDS[@]}") cword=$COMP_CWORD
        cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    fi
    local prog=${words[0]/#\~/$HOME}
    local IFS=$'\n'

    if ((cword == 1)); then
        local commands
        commands=$(_kvmr_edition_help "$prog" | grep -o 'kvmr-edition [a-z][a-z]*' | cut -d' ' -f2 |
            sort -u)
        COMPREPLY=($(compgen -W "$commands"$'\nhelp\n--help\n--version' -- "$cur"))
        return
    fi
    local command=${words[1]} help
    if [[ $command == help ]]; then
        COMPREPLY=($(compgen -W "$(_kvmr_edition_help "$prog" |
            grep -o 'kvmr-edition [a-z][a-z]*' | cut -d' ' -f2 | sort -u)" -- "$cur"))
        return
    fi
    help=$(_kvmr_edition_help "$prog" "$command")

    case $prev in
        --keyword | --geo)
            # import and merge name a new keyword; the others one the edition has.
            if [[ $command != import && $command != merge ]]; then
                local what=keywords dir
                [[ $prev == --geo ]] && what=geo
                dir=$(_kvmr_edition_dir)
                COMPREPLY=($(compgen -W "$("$prog" list "$what" ${dir:+"$dir"} 2> /dev/null)" \
                    -- "${cur^^}"))
            fi
            return
            ;;
        --labels)
            COMPREPLY=($(compgen -W "$(grep -o 'SHEET: [a-z0-9|-]*' <<< "$help" | cut -d' ' -f2 |
                tr '|' '\n')" -- "$cur"))
            return
            ;;
        --out | --tables)
            if declare -F _filedir > /dev/null; then
                [[ $prev == --tables || $command == build ]] && _filedir -d || _filedir
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi
            return
            ;;
        --*)
            # An option the help shows with its values (--format a|b|c, --order stored|name).
            local values
            values=$(grep -o -- "$prev [a-z0-9-]*|[a-z0-9|-]*" <<< "$help" | head -n 1 |
                cut -d' ' -f2 | tr '|' '\n')
            if [[ -n $values ]]; then
                COMPREPLY=($(compgen -W "$values" -- "$cur"))
                return
            fi
            # Another option that takes a value (--date, --find, --start): nothing to offer.
            grep -q -- "$prev [A-Z\[]" <<< "$help" && return
            ;;
    esac

    if [[ $cur == -* ]]; then
        # The options the command's forms name, and the selection's where they name it.
        local forms options
        forms=$("$prog" "$command" --help 2> /dev/null | sed '/^$/q')
        options=$(grep -o -- '--[a-z][a-z0-9-]*' <<< "$forms")
        if grep -q SELECTION <<< "$forms"; then
            options+=$'\n'$(grep -o 'SELECTION: .* Different options' <<< "$help" |
                grep -o -- '--[a-z][a-z0-9-]*')
        fi
        COMPREPLY=($(compgen -W "$(sort -u <<< "$options")"$'\n--help' -- "$cur"))
        return
    fi
    if [[ $command == list ]] && ((cword == 2)); then
        COMPREPLY=($(compgen -W $'keywords\ngeo' -- "$cur"))
        return
    fi
    if declare -F _filedir > /dev/null; then
        case $command in
            import | merge | build) _filedir ;;
            *) _filedir -d ;;
        esac
    else
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}
complete -F _kvmr_edition kvmr-edition

# bash completion for kvmr, the browser: its options, and a folder after -C.

_kvmr() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local IFS=$'\n'
    if [[ $prev == -C ]]; then
        if declare -F _filedir > /dev/null; then _filedir -d; else COMPREPLY=($(compgen -d -- "$cur")); fi
        return
    fi
    COMPREPLY=($(compgen -W $'-C\n--no-mouse\n--help\n--version' -- "$cur"))
}
complete -F _kvmr kvmr

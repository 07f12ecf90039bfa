# bash completion for leaftrim                             -*- shell-script -*-
#
# The options come from the program's own --help, read at completion time,
# so that an option is completed as soon as the program has it. Installed as
# share/bash-completion/completions/leaftrim, where bash-completion loads it
# on the first Tab after "leaftrim"; it needs nothing of bash-completion.

# Prints the long options that a --help text lists, one a line: "--name" for
# an option without a value or with one it may go without ("--name[=N]"),
# "--name=" for one that needs a value. An option is a
# cell of the option table: a line indented and starting with "-", cut into
# cells at runs of two or more spaces ("  -i, --input NAME     read NAME").
_leaftrim_options() {
    local line cell option
    while IFS= read -r line; do
        [[ $line =~ ^[[:space:]]+- ]] || continue
        line="${line#"${line%%[![:space:]]*}"}"
        while [[ -n $line ]]; do
            cell="${line%%  *}"
            line="${line:${#cell}}"
            line="${line#"${line%%[![:space:]]*}"}"
            [[ $cell == -* ]] || continue
            while [[ $cell =~ --([[:alnum:]][[:alnum:]-]*)(\[?=| [A-Z])? ]]; do
                option="--${BASH_REMATCH[1]}"
                [[ -n ${BASH_REMATCH[2]} && ${BASH_REMATCH[2]} != "[=" ]] && option+="="
                printf '%s\n' "$option"
                cell="${cell#*"${BASH_REMATCH[0]}"}"
            done
        done
    done
}

# Sets _leaftrim_word to the word $1 as the shell reads it: its quotes and
# backslashes taken away, an unclosed quote too (the word is being typed).
_leaftrim_dequote() {
    local word=$1 c quote="" i
    _leaftrim_word=""
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            [[ $c == "'" ]] && quote="" || _leaftrim_word+=$c
        elif [[ $c == '\' && ( -z $quote || ${word:i+1:1} == [\"\\\$\`] ) ]]; then
            ((i++))
            _leaftrim_word+=${word:i:1}
        elif [[ $c == '"' ]]; then
            [[ -n $quote ]] && quote="" || quote='"'
        elif [[ $c == "'" && -z $quote ]]; then
            quote="'"
        else
            _leaftrim_word+=$c
        fi
    done
}

# Sets COMPREPLY to the named layouts (NAME for each NAME.dat in the layouts
# folder) that start with the word $1, each prefixed by $2 and quoted as
# file-name completion quotes a name, so that a name is one word and nothing
# in it is run. A name holding a line end cannot be one word of a reply and
# is left out.
_leaftrim_layout_reply() {
    local dir="${XDG_CONFIG_HOME:-$HOME/.config}/leaftrim" file name
    COMPREPLY=()
    [[ -d $dir ]] || return
    _leaftrim_dequote "$1"
    for file in "$dir"/*.dat; do
        [[ -f $file ]] || continue
        name="${file##*/}"
        name="${name%.dat}"
        [[ -n $name && $name != *$'\n'* && $name == "$_leaftrim_word"* ]] || continue
        printf -v name '%q' "$name"
        COMPREPLY+=("$2$name")
    done
}

# Sets COMPREPLY to the print server's destinations (the first word of each
# line of --printers) that start with the word $1, each prefixed by $2 and
# quoted as a word of the shell.
_leaftrim_queue_reply() {
    local line name
    COMPREPLY=()
    _leaftrim_dequote "$1"
    while IFS=' ' read -r name line; do
        [[ -n $name && $name == "$_leaftrim_word"* ]] || continue
        printf -v name '%q' "$name"
        COMPREPLY+=("$2$name")
    done < <("$command" --printers 2>/dev/null)
}

# Sets COMPREPLY to the lines of $1 that start with $2, each prefixed by $3.
_leaftrim_reply() {
    local word
    COMPREPLY=()
    while IFS= read -r word; do
        [[ -n $word && $word == "$2"* ]] && COMPREPLY+=("$3$word")
    done <<<"$1"
}

_leaftrim() {
    local cword=$COMP_CWORD cur prev prefix="" command="${COMP_WORDS[0]}" i equals=""
    cur="${COMP_WORDS[cword]}"
    prev=""
    ((cword > 0)) && prev="${COMP_WORDS[cword - 1]}"
    # With "=" among the word breaks (bash's default), "--encoding=u" comes
    # as "--encoding" "=" "u"; without it, as one word.
    if [[ $cur == "=" ]]; then
        cur=""
        equals=1
    elif [[ $prev == "=" ]] && ((cword > 1)); then
        prev="${COMP_WORDS[cword - 2]}"
        equals=1
    elif [[ $cur == --*=* ]]; then
        prev="${cur%%=*}"
        prefix="$prev="
        cur="${cur#*=}"
        equals=1
    fi
    [[ $command == \~/* ]] && command="$HOME/${command#\~/}"
    type -P -- "$command" >/dev/null || command=leaftrim

    # After "--" every word is a file.
    for ((i = 1; i < cword; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
        fi
    done

    local options
    options="$("$command" --help 2>/dev/null | _leaftrim_options)"
    case $prev in
        --encoding) _leaftrim_reply $'cp437\nutf-8' "$cur" "$prefix"; return ;;
        --line-ends) _leaftrim_reply $'crlf\nlf' "$cur" "$prefix"; return ;;
        --format) _leaftrim_reply $'text\npdf\nps' "$cur" "$prefix"; return ;;
        --paper)
            # Every paper the system's paper library knows, as it lists them.
            local papers
            papers="$(paperconf -a 2>/dev/null | tr 'A-Z' 'a-z')"
            _leaftrim_reply "${papers:-$'a4\nletter'}" "$cur" "$prefix"
            return
            ;;
        --nup) _leaftrim_reply $'1\n2\n4' "$cur" "$prefix"; return ;;
        --pages) _leaftrim_reply $'odd\neven' "$cur" "$prefix"; return ;;
        --wrap) _leaftrim_reply $'cut\nchar\nword' "$cur" "$prefix"; return ;;
        --file-align) _leaftrim_reply $'page\nodd' "$cur" "$prefix"; return ;;
        --number-pages) _leaftrim_reply $'file\njob' "$cur" "$prefix"; return ;;
        --sides) _leaftrim_reply $'one-sided\ntwo-sided-long-edge\ntwo-sided-short-edge' "$cur" "$prefix"; return ;;
        -P) _leaftrim_queue_reply "$cur" ""; return ;;
        # The queue only after "=": "--print NAME" is a settings file.
        --print) [[ -n $equals ]] && { _leaftrim_queue_reply "$cur" "$prefix"; return; } ;;
        --layout) _leaftrim_layout_reply "$cur" "$prefix"; return ;;
        -i | --input | -o | --output | --settings | --stdin-name) ;;
        --*)
            # Any other value (a text, a number, a letter) has no words to offer.
            if [[ $'\n'$options$'\n' == *$'\n'"$prev="$'\n'* ]]; then
                COMPREPLY=()
                return
            fi
            ;;
    esac

    if [[ -z $prefix && $cur == -* ]]; then
        _leaftrim_reply "$options" "$cur" ""
        # An option that takes a value is completed up to its "=".
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        return
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    [[ -n $prefix ]] && COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
}

complete -F _leaftrim leaftrim

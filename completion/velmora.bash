# bash completion for velmora and gp2jam, installed under both names.

# velmora's long options: the commands, then each modifier with the commands it goes with
# ("install" is the install run). tests/completion_posix_test.cpp holds them to the table in
# driver/longopts.h.
_velmora_commands=(--help --version --restore --restore-original --history --status --info --sheet
  --extract --pack --palette --capture --studio)
_velmora_modifiers=(--dry-run:install --no-backup:install --quiet:install --json:--info
  --fix-greens:--sheet,--extract --scale:--sheet --dither:--pack --force:--sheet,--extract,--pack,--palette,--capture
  --port:--studio --no-browser:--studio)

# Adds to COMPREPLY the folders that begin with $1, and with more arguments the files whose
# names end in one of those extensions, in any case.
_velmora_paths() {
  local word=$1 path extension
  shift
  compopt -o filenames 2>/dev/null
  while IFS= read -r path; do
    if [[ -d $path ]]; then
      COMPREPLY+=("$path")
      continue
    fi
    for extension; do
      if [[ ${path,,} == *."$extension" ]]; then
        COMPREPLY+=("$path")
        break
      fi
    done
  done < <(compgen -f -- "$word")
}

# Adds to COMPREPLY each of the words after $1 that begins with $1 (compgen -W would expand -?).
_velmora_words() {
  local word=$1 candidate
  shift
  for candidate; do
    [[ $candidate == "$word"* ]] && COMPREPLY+=("$candidate")
  done
}

_velmora() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command="" word entry i
  local -a operands=() given=() offer=()
  COMPREPLY=()
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
    --scale | --port)
      given+=("$word")
      ((i++))
      ;;
    --*)
      given+=("$word")
      [[ " ${_velmora_commands[*]} " == *" $word "* ]] && command=$word
      ;;
    -*) ;;
    *) operands+=("$word") ;;
    esac
  done

  case $prev in
  --scale)
    _velmora_words "$cur" 1 2 3 4
    return
    ;;
  --port) return ;;
  esac
  if [[ $cur == -* ]]; then
    # Without a command every long option may still come, anywhere; with one, its modifiers.
    [[ -z $command ]] && offer=("${_velmora_commands[@]}")
    for entry in "${_velmora_modifiers[@]}"; do
      [[ -z $command || ",${entry#*:}," == *",$command,"* ]] && offer+=("${entry%%:*}")
    done
    for word in "${given[@]}"; do
      for i in "${!offer[@]}"; do [[ ${offer[i]} == "$word" ]] && unset 'offer[i]'; done
    done
    # The letter options follow the install run's two paths; -? stands first or not at all.
    if [[ -z $command ]]; then
      ((${#operands[@]} >= 2)) && offer+=(-D -C -H -T -G -F)
      ((COMP_CWORD == 1)) && offer+=('-?')
    fi
    _velmora_words "$cur" "${offer[@]}"
    return
  fi

  case $command:${#operands[@]} in
  :0 | --info:0 | --sheet:0 | --extract:0 | --pack:1 | --capture:1) _velmora_paths "$cur" gp2 ;;
  --sheet:1) _velmora_paths "$cur" png ;;
  --palette:0) _velmora_paths "$cur" gpl act pal png ;;
  :1 | --extract:1 | --pack:0 | --restore:0 | --restore-original:0 | --history:0 | --status:0 | --capture:0 | --studio:*)
    _velmora_paths "$cur"
    ;;
  esac
}
complete -F _velmora velmora

# gp2jam takes its file names straight after the option letter: -B<picture> -J<file>.JAM.
_gp2jam() {
  local cur=${COMP_WORDS[COMP_CWORD]} option quoted i
  local -a extensions
  COMPREPLY=()
  case $cur in
  [-/][Bb]*) extensions=(bmp png) ;;
  [-/][Jj]*) extensions=(jam) ;;
  *)
    _velmora_words "$cur" -B -J -Y -H '-?' --version
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == -[BJ] ]] && compopt -o nospace 2>/dev/null
    return
    ;;
  esac
  option=${cur:0:2}
  _velmora_paths "${cur:2}" "${extensions[@]}"
  # A folder is gone into rather than ended: no space after its slash.
  compopt +o filenames -o nospace 2>/dev/null
  for i in "${!COMPREPLY[@]}"; do
    printf -v quoted %q "$option${COMPREPLY[i]}"
    if [[ -d ${COMPREPLY[i]} ]]; then
      COMPREPLY[i]=$quoted/
    else
      COMPREPLY[i]="$quoted "
    fi
  done
}
complete -F _gp2jam gp2jam

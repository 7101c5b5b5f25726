# fish completion for velmora and gp2jam.

# velmora's long options: the commands, then each modifier with the commands it goes with
# ("install" is the install run). tests/completion_posix_test.cpp holds them to the table in
# driver/longopts.h.
set -g __velmora_commands --help --version --restore --restore-original --history --status --info \
    --sheet --extract --pack --palette --capture --studio
set -g __velmora_modifiers --dry-run:install --no-backup:install --quiet:install --json:--info \
    --fix-greens:--sheet,--extract --scale:--sheet --dither:--pack --force:--sheet,--extract,--pack,--palette,--capture \
    --port:--studio --no-browser:--studio

# The folders that begin with $argv[1], and the files whose names end in one of the other
# arguments' extensions, in any case.
function __velmora_paths
    set -l word $argv[1]
    for path in $word*
        if test -d $path
            echo $path/
            continue
        end
        for extension in $argv[2..-1]
            if string match -qi -- "*.$extension" $path
                echo $path
                break
            end
        end
    end
end

function __velmora_complete
    set -l tokens (commandline -opc)
    set -l cur (commandline -ct)
    set -l command
    set -l operands
    set -l given
    set -l skip 0
    for word in $tokens[2..-1]
        if test $skip = 1
            set skip 0
            continue
        end
        switch $word
            case --scale --port
                set -a given $word
                set skip 1
            case '--*'
                set -a given $word
                contains -- $word $__velmora_commands; and set command $word
            case '-*'
            case '*'
                set -a operands $word
        end
    end

    switch "$tokens[-1]"
        case --scale
            printf '%s\n' 1 2 3 4
            return
        case --port
            return
    end
    if string match -q -- '-*' $cur
        # Without a command every long option may still come, anywhere; with one, its modifiers.
        set -l offer
        test -z "$command"; and set offer $__velmora_commands
        for entry in $__velmora_modifiers
            set -l name (string split -m1 : -- $entry)[1]
            set -l of (string split -m1 : -- $entry)[2]
            if test -z "$command"; or contains -- $command (string split , -- $of)
                set -a offer $name
            end
        end
        for word in $offer
            contains -- $word $given; or echo $word
        end
        # The letter options follow the install run's two paths; -? stands first or not at all.
        if test -z "$command"
            test (count $operands) -ge 2; and printf '%s\n' -D -C -H -T -G -F
            test (count $tokens) -eq 1; and echo '-?'
        end
        return
    end

    switch "$command:"(count $operands)
        case :0 --info:0 --sheet:0 --extract:0 --pack:1 --capture:1
            __velmora_paths $cur gp2
        case --sheet:1
            __velmora_paths $cur png
        case --palette:0
            __velmora_paths $cur gpl act pal png
        case :1 --extract:1 --pack:0 --restore:0 --restore-original:0 --history:0 --status:0 --capture:0 '--studio:*'
            __velmora_paths $cur
    end
end

# gp2jam takes its file names straight after the option letter: -B<picture> -J<file>.JAM.
function __gp2jam_complete
    set -l cur (commandline -ct)
    set -l option (string sub -l 2 -- $cur)
    switch $option
        case '-B' '-b' '/B' '/b'
            for path in (__velmora_paths (string sub -s 3 -- $cur) bmp png)
                echo $option$path
            end
        case '-J' '-j' '/J' '/j'
            for path in (__velmora_paths (string sub -s 3 -- $cur) jam)
                echo $option$path
            end
        case '*'
            printf '%s\n' -B -J -Y -H '-?' --version
    end
end

complete -c velmora -f -a '(__velmora_complete)'
complete -c gp2jam -f -a '(__gp2jam_complete)'

# install_completion.cmake - the shell completions, run by `cmake --install` (and cpack), where
# each shell looks for them under the prefix given then: VELMORA_COMPLETION holds the sources,
# VELMORA_DATADIR the data folder relative to the prefix.
set(prefix "${CMAKE_INSTALL_PREFIX}")
set(data "${prefix}/${VELMORA_DATADIR}")
# bash-completion looks under XDG_DATA_DIRS (by default /usr/local/share and /usr/share) and
# XDG_DATA_HOME (~/.local/share): share/ under any of these prefixes.
set(bash "${data}/bash-completion/completions")
if(prefix MATCHES "(^|/)usr$")
  # The system's own (a package, also while cpack stages it): where Debian's zsh and fish look
  # for completions that packages bring.
  set(zsh "${data}/zsh/vendor-completions")
  set(fish "${data}/fish/vendor_completions.d")
elseif(prefix MATCHES "(^|/)usr/local$")
  # Debian's zsh looks in /usr/local/share/zsh/site-functions; fish looks under /usr/local only
  # when XDG_DATA_DIRS names it, which a plain login does not, but always in its own folder
  # under /etc.
  set(zsh "${data}/zsh/site-functions")
  set(fish "/etc/fish/completions")
else()
  # ~/.local: fish looks in ~/.local/share/fish/vendor_completions.d; zsh in no folder of a
  # user's, so the README has the folder added to fpath.
  set(zsh "${data}/zsh/site-functions")
  set(fish "${data}/fish/vendor_completions.d")
endif()
# bash and fish load a file by the command's name, so theirs goes in under both names; zsh's
# names both inside.
foreach(program velmora gp2jam)
  file(INSTALL DESTINATION "${bash}" TYPE FILE RENAME ${program}
    FILES "${VELMORA_COMPLETION}/velmora.bash")
  file(INSTALL DESTINATION "${fish}" TYPE FILE RENAME ${program}.fish
    FILES "${VELMORA_COMPLETION}/velmora.fish")
endforeach()
file(INSTALL DESTINATION "${zsh}" TYPE FILE FILES "${VELMORA_COMPLETION}/_velmora")

# Run by `cmake --install` (cmake_install.cmake includes it, with the
# install's own CMAKE_INSTALL_PREFIX): makes each file glue_file.cmake
# makes, naming the program at the prefix it is being installed at, and
# installs it. file(INSTALL) puts DESTDIR before the path written to, never
# into the files, so a package's files name /usr/bin/vorlix.
# Set by the install code: VORLIX_GLUE_DIR (shell/), VORLIX_STAGE (a folder
# of the build to make the files in), VORLIX_BINDIR and VORLIX_DATADIR (as
# GNUInstallDirs gives them, relative to the prefix or absolute).
set(VORLIX_FULL_DIRS BINDIR DATADIR)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/full_install_dirs.cmake")
set(program "${CMAKE_INSTALL_FULL_BINDIR}/vorlix")

# A macro, not a function: file(INSTALL) adds to the install's manifest
# (install_manifest.txt) in the scope it runs in.
#   made SHELL PART FILE-IN-STAGE DESTINATION-BELOW-DATADIR NAME [EXT]
# (EXT: the glue file's, vorlix.EXT in shell/, where it is not the shell's name)
macro(made shell part staged destination name)
  set(file "${VORLIX_STAGE}/${staged}")
  set(ext "${shell}")
  if(${ARGC} GREATER 5)
    set(ext "${ARGV5}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DIN=${VORLIX_GLUE_DIR}/vorlix.${ext}" "-DOUT=${file}"
                          "-DSHELL=${shell}" "-DPART=${part}" "-DPROGRAM=${program}"
                          -P "${VORLIX_GLUE_DIR}/glue_file.cmake"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "could not make ${destination}/${name} (${status})")
  endif()
  file(INSTALL DESTINATION "${CMAKE_INSTALL_FULL_DATADIR}/${destination}" TYPE FILE RENAME "${name}" FILES "${file}")
endmacro()
made(bash completion bash-completion.vorlix bash-completion/completions vorlix)
made(zsh completion zsh._vorlix zsh/vendor-completions _vorlix)
made(fish completion fish-completion.vorlix.fish fish/vendor_completions.d vorlix.fish)
made(fish function fish-function.vorlix.fish fish/vendor_functions.d vorlix.fish)
foreach(shell bash zsh fish sh tcsh)
  made(${shell} all vorlix.${shell} vorlix vorlix.${shell})
endforeach()
made(elvish all vorlix.elv vorlix vorlix.elv elv)
made(xonsh all vorlix.xsh vorlix vorlix.xsh xsh)
# elvish's own lib folder, where `use vorlix` finds the module.
made(elvish all elvish-lib.vorlix.elv elvish/lib vorlix.elv elv)

# Makes a file to install from a glue file, for the program installed at
# PROGRAM: the whole glue (PART all) or its function or completion part
# alone (what the file marks, with what lies outside any part, such as
# bash's opening and closing lines, and a line on what it holds in place of
# the opening part), the function named vorlix.
#   cmake -DIN=vorlix.zsh -DOUT=_vorlix -DSHELL=zsh -DPART=completion
#         -DPROGRAM=/usr/bin/vorlix -P glue_file.cmake
file(READ "${IN}" text)
set(end "# --- end of part ---\n")

# Cuts the part NAME out of text, marks and all (LEAD: the text before
# the mark that goes with it).
function(drop_part name)
  set(mark "${ARGV1}# --- ${name} part ---\n")
  string(FIND "${text}" "${mark}" from)
  if(from EQUAL -1)
    return()
  endif()
  string(SUBSTRING "${text}" ${from} -1 rest)
  string(FIND "${rest}" "${end}" length)
  if(length EQUAL -1)
    message(FATAL_ERROR "${IN}: the ${name} part has no end")
  endif()
  string(LENGTH "${end}" n)
  math(EXPR length "${length} + ${n}")
  string(SUBSTRING "${text}" 0 ${from} before)
  string(SUBSTRING "${rest}" ${length} -1 after)
  set(text "${before}${after}" PARENT_SCOPE)
endfunction()

# init's --jump alone prints the jump part; what is installed has none,
# nor the blank line before it.
drop_part(jump "\n")
string(REPLACE "@JUMP@" "" text "${text}")
if(PART STREQUAL "function")
  drop_part(completion)
elseif(PART STREQUAL "completion")
  drop_part(function)
elseif(NOT PART STREQUAL "all")
  message(FATAL_ERROR "no part named ${PART}")
endif()
if(NOT PART STREQUAL "all")
  # The opening comment speaks of the whole glue; a file of one part says
  # in its place what it holds.
  if(PART STREQUAL "completion")
    set(about "# The completion of vorlix, cut from the glue `vorlix init ${SHELL}` prints: it\n# defines neither the function nor the hook that records visits.\n")
  else()
    set(about "# The vorlix function and the hook that records visits (taken up at the\n# first call), cut from the glue `vorlix init ${SHELL}` prints.\n")
  endif()
  string(REPLACE "# --- opening part ---\n" "${about}# --- opening part ---\n" text "${text}")
  drop_part(opening)
  string(REPLACE "# --- function part ---\n" "" text "${text}")
  string(REPLACE "# --- completion part ---\n" "" text "${text}")
  string(REPLACE "${end}" "" text "${text}")
  # One blank line where a part was, none at the end.
  string(REGEX REPLACE "\n\n\n+" "\n\n" text "${text}")
  string(REGEX REPLACE "\n\n+$" "\n" text "${text}")
endif()

# The path as the program itself would print it into the glue (elvish and
# xonsh: a path of printable characters, as an install's always is).
if(SHELL STREQUAL "elvish")
  if(NOT PROGRAM MATCHES "^[ -~]+$")
    message(FATAL_ERROR "${PROGRAM}: elvish's glue takes an install path of printable characters")
  endif()
  string(REPLACE "'" "''" word "${PROGRAM}")
  set(word "'${word}'")
elseif(SHELL STREQUAL "xonsh")
  if(PROGRAM MATCHES "^[A-Za-z0-9/._-]+$")
    set(word "'${PROGRAM}'")
  else()
    string(HEX "${PROGRAM}" hex)
    string(REGEX REPLACE "(..)" "\\\\x\\1" hex "${hex}")
    set(word "__import__('os').fsdecode(b'${hex}')")
  endif()
elseif(SHELL STREQUAL "tcsh")
  string(REPLACE "'" "'\\''" word "${PROGRAM}")
  string(REPLACE "\n" "\\\n" word "${word}")
  set(word "'${word}'")
elseif(SHELL STREQUAL "fish")
  if(PROGRAM MATCHES "^[A-Za-z0-9/_-]+$")
    set(word "${PROGRAM}")
  else()
    string(REPLACE "\\" "\\\\" word "${PROGRAM}")
    string(REPLACE "'" "\\'" word "${word}")
    set(word "'${word}'")
  endif()
else()
  string(REPLACE "'" "'\\''" word "${PROGRAM}")
  set(word "'${word}'")
endif()
string(REPLACE "@VORLIX@" "${word}" text "${text}")
string(REPLACE "@CMD@" "vorlix" text "${text}")

# The completion system runs the file as the body of _vorlix.
if(SHELL STREQUAL "zsh" AND PART STREQUAL "completion")
  set(text "#compdef vorlix\n${text}\n__vorlix_complete \"$@\"\n")
endif()
file(WRITE "${OUT}" "${text}")

# Turns a glue file into a C++ array for the program to print, its bytes as
# they are, comments and all:
#   cmake -DIN=vorlix.bash -DOUT=vorlix_bash.cc -DNAME=kVorlixBash -P embed_glue.cmake
file(READ "${IN}" text)
# A raw string, so the file reads in the build tree as it does here.
set(close ")glue\"")
string(FIND "${text}" "${close}" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${IN} holds ${close}, which would end its string early")
endif()
get_filename_component(file "${IN}" NAME)
file(WRITE "${OUT}" "// shell/${file}, made into an array at build time: edit that file.\n"
                    "extern const char ${NAME}[];\n"
                    "const char ${NAME}[] = R\"glue(${text}${close};\n")

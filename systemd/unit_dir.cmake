# Where the user's systemd looks for the units of an install at
# CMAKE_INSTALL_PREFIX: /usr/lib/systemd/user for the prefix /usr (a
# package), else the data folder's systemd/user (~/.local/share/systemd/user
# is $XDG_DATA_HOME's, /usr/local/share's is in $XDG_DATA_DIRS).
# Reads CMAKE_INSTALL_PREFIX and CMAKE_INSTALL_FULL_DATADIR; sets
# VORLIX_USER_UNIT_DIR.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(VORLIX_USER_UNIT_DIR "/usr/lib/systemd/user")
else()
  set(VORLIX_USER_UNIT_DIR "${CMAKE_INSTALL_FULL_DATADIR}/systemd/user")
endif()

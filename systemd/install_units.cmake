# Run by `cmake --install` with the install's own CMAKE_INSTALL_PREFIX:
# makes the scan service naming the program at this prefix and installs it
# and its timer where the user's systemd looks for units (unit_dir.cmake).
# file(INSTALL) puts DESTDIR before the path written to, never into the
# files. Set by the install code: VORLIX_UNIT_DIR (systemd/), VORLIX_STAGE
# (a folder of the build), VORLIX_BINDIR and VORLIX_DATADIR as
# GNUInstallDirs gives them.
set(VORLIX_FULL_DIRS BINDIR DATADIR)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/full_install_dirs.cmake")
include("${VORLIX_UNIT_DIR}/unit_dir.cmake")
set(VORLIX_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}/vorlix")
configure_file("${VORLIX_UNIT_DIR}/vorlix-scan.service.in" "${VORLIX_STAGE}/vorlix-scan.service" @ONLY)
file(INSTALL DESTINATION "${VORLIX_USER_UNIT_DIR}" TYPE FILE
     FILES "${VORLIX_STAGE}/vorlix-scan.service" "${VORLIX_UNIT_DIR}/vorlix-scan.timer")

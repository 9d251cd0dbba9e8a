# Run by `cmake --install` with the install's own CMAKE_INSTALL_PREFIX:
# makes the manual pages with the paths of this install and installs them
# (file(INSTALL) puts DESTDIR before the path written to, never into the
# pages). Set by the install code: VORLIX_DATE, PROJECT_VERSION,
# VORLIX_MAN_DIR (man/), VORLIX_STAGE (a folder of the build),
# VORLIX_BINDIR, VORLIX_DATADIR and VORLIX_MANDIR as GNUInstallDirs gives
# them, VORLIX_SYSTEMD_DIR (systemd/, where the units' folder is chosen).
set(VORLIX_FULL_DIRS BINDIR DATADIR MANDIR)
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/full_install_dirs.cmake")
include("${VORLIX_SYSTEMD_DIR}/unit_dir.cmake")
foreach(page vorlix.1 vorlixcmp.1)
  configure_file("${VORLIX_MAN_DIR}/${page}.in" "${VORLIX_STAGE}/${page}" @ONLY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_FULL_MANDIR}/man1" TYPE FILE FILES "${VORLIX_STAGE}/${page}")
endforeach()

# Included by the install-time scripts (cmake --install runs them with the
# install's own CMAKE_INSTALL_PREFIX): CMAKE_INSTALL_FULL_<DIR> for each
# VORLIX_<DIR> named in VORLIX_FULL_DIRS, as GNUInstallDirs gives them
# (relative to the prefix, or absolute).
foreach(dir ${VORLIX_FULL_DIRS})
  if(IS_ABSOLUTE "${VORLIX_${dir}}")
    set(CMAKE_INSTALL_FULL_${dir} "${VORLIX_${dir}}")
  else()
    set(CMAKE_INSTALL_FULL_${dir} "${CMAKE_INSTALL_PREFIX}/${VORLIX_${dir}}")
  endif()
endforeach()

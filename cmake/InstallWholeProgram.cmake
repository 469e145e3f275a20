# How the install writes its folders and its programs, at install time: the install's own check
# (OmbrelInstall.cmake) includes it before any install rule writes.

# Makes each folder missing on the way to FOLDER (as written, DESTDIR included) with the install's
# folder permissions, whatever the umask; a folder that was there keeps its own.
function(ombrel_make_install_folders folder)
  set(missing "")
  while(NOT folder STREQUAL "" AND NOT IS_DIRECTORY "${folder}")
    list(PREPEND missing "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  foreach(folder IN LISTS missing)
    file(MAKE_DIRECTORY "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
  endforeach()
endfunction()

# Installs the built program SOURCE into FOLDER (relative to the prefix) whole or not at all, and
# lists it in the manifest. file(INSTALL) writes in place: a full disk left a program cut short
# where it belongs (the uninstaller among them, which then could not run), and kept the disk full,
# so that an install again could not even write its record. So the program is copied under a
# name of its own beside its place, stripped there where the install strips, made rwxr-xr-x and
# renamed into its place; whatever fails, that copy is removed, and the line names what failed.
# STRIP is the strip program the build found, by its whole path: root's install runs no program
# that a folder on its PATH happens to hold.
# A stop by a signal may leave that copy, in the program folder, which the uninstaller removes
# whole, and which the next install writes over.
function(ombrel_install_whole_program source folder strip)
  get_filename_component(name "${source}" NAME)
  set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
  set(placed "${destination}/${name}")
  set(partial "${destination}/.${name}.installing")
  message(STATUS "Installing: ${placed}")
  ombrel_make_install_folders("${destination}")
  set(fault "")
  file(REMOVE "${partial}")
  file(COPY_FILE "${source}" "${partial}" RESULT result)
  if(NOT result EQUAL 0)
    string(REGEX REPLACE "\\.$" "" result "${result}")
    set(fault "could not be copied: ${result}")
  endif()
  if(fault STREQUAL "" AND CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND "${strip}" "${partial}" RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
      string(STRIP "${error}" error)
      set(fault "could not be stripped of its debug information (${error})")
    endif()
  endif()
  if(fault STREQUAL "")
    file(CHMOD "${partial}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                         WORLD_EXECUTE)
    file(RENAME "${partial}" "${placed}" RESULT result)
    if(NOT result EQUAL 0)
      set(fault "could not be put in its place: ${result}")
    endif()
  endif()
  if(NOT fault STREQUAL "")
    file(REMOVE "${partial}")
    ombrel_install_stopped_leaves(leaves)
    message(FATAL_ERROR "Ombrel was not completely installed: the program ${source} ${fault}. The install stopped "
                        "there, and left no part of that program in ${destination}.${leaves}")
  endif()
  # Manifest entries name files where they lie on the target system, without DESTDIR.
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/${folder}/${name}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()

# What an install that stops leaves, and what removes it, for the line that says it stopped:
# the record names all it may have written, and the uninstaller, which it installs first, is
# either whole in its place or not there (OMBREL_INSTALL_UNINSTALLER_PLACE, set by the check
# where the install has one and is not staged).
function(ombrel_install_stopped_leaves variable)
  set(leaves "")
  if(DEFINED OMBREL_INSTALL_UNINSTALLER_PLACE AND EXISTS "${OMBREL_INSTALL_UNINSTALLER_PLACE}")
    string(CONCAT leaves " What it wrote so far is recorded, and its uninstaller is in place: run "
                 "'${OMBREL_INSTALL_UNINSTALLER_PLACE}' Ombrel to remove all of it, or mend what stopped it "
                 "and install again.")
  elseif(DEFINED OMBREL_INSTALL_UNINSTALLER_PLACE)
    string(CONCAT leaves " What it wrote so far is recorded, but its uninstaller is not in place yet: mend what stopped "
                 "it (a full disk: make room) and install again, and its uninstaller then removes all of it.")
  endif()
  set(${variable} "${leaves}" PARENT_SCOPE)
endfunction()

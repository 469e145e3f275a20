# How the install writes its folders and its programs, at install time: the install's own check
# (OmbrelInstall.cmake) includes it before any install rule writes.

# Makes each folder missing on the way to FOLDER (as written, DESTDIR included) rwxr-xr-x from
# the moment it is there, whatever the umask; a folder that was there keeps its own. Made by
# CMake and only then given its mode, a folder was open to the installer's group in between
# under a umask of 002: a member could put a link in it, which the install then wrote through.
# So mkdir makes it with its mode (OMBREL_MKDIR, found by the build among the system's own
# programs: root's install runs no program that a folder on its PATH happens to hold).
function(ombrel_make_install_folders folder)
  set(missing "")
  while(NOT folder STREQUAL "" AND NOT IS_DIRECTORY "${folder}")
    list(PREPEND missing "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
  foreach(folder IN LISTS missing)
    ombrel_make_folder_with_mode("${folder}" 755)
  endforeach()
endfunction()

# Makes FOLDER, which is not there, with MODE (octal) from its first moment; the install stops
# where it cannot.
function(ombrel_make_folder_with_mode folder mode)
  execute_process(COMMAND "${OMBREL_MKDIR}" -m "${mode}" -- "${folder}" RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    string(STRIP "${error}" error)
    ombrel_install_stopped_leaves(leaves)
    message(FATAL_ERROR "Ombrel was not completely installed: the folder ${folder} could not be made (${error}). "
                        "The install stopped there.${leaves}")
  endif()
endfunction()

# The program folder is the installer's alone (rwx------) while the install writes into it:
# CMake writes each file with the mode of its source first (rw-rw-r-- in a checkout made under a
# umask of 002) and its own only afterwards, and a member of the installer's group could open
# it for writing in between and keep writing into the installed file. Its folders and it are
# made rwxr-xr-x once everything is written (ombrel_install_folder_modes); one there from an
# earlier install is closed the same way until then.
function(ombrel_make_private_program_folder folder)
  get_filename_component(above "${folder}" DIRECTORY)
  ombrel_make_install_folders("${above}")
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  else()
    ombrel_make_folder_with_mode("${folder}" 700)
  endif()
endfunction()

# Installs the built program SOURCE into FOLDER (relative to the prefix) whole or not at all, and
# lists it in the manifest. file(INSTALL) writes in place: a full disk left a program cut short
# where it belongs (the uninstaller among them, which then could not run), and kept the disk full,
# so that an install again could not even write its record. So the program is written into a
# folder of its own beside its place, .NAME.installing, which only the installer may enter (the
# copy has the build's mode first, rwxrwxr-x under a umask of 002, and anyone of the group could
# open it for writing), made rwxr-xr-x and renamed into its place; whatever fails, that folder is
# removed, and the line names what failed. Where the install strips, strip itself writes it
# there from the build's program: copied whole first and stripped there, the program (121 MB
# with its debug information, 5 MB without) needed room for all of it on the prefix's disk, and
# an install onto a disk with room for what it installs was refused.
# STRIP is the strip program the build found, by its whole path: root's install runs no program
# that a folder on its PATH happens to hold.
# A stop by a signal may leave that folder, in the program folder, which the uninstaller removes
# whole, and which the next install removes first.
function(ombrel_install_whole_program source folder strip)
  get_filename_component(name "${source}" NAME)
  set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
  set(placed "${destination}/${name}")
  set(private "${destination}/.${name}.installing")
  set(partial "${private}/${name}")
  message(STATUS "Installing: ${placed}")
  ombrel_make_install_folders("${destination}")
  set(fault "")
  file(REMOVE_RECURSE "${private}")
  ombrel_make_folder_with_mode("${private}" 700)
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND "${strip}" -o "${partial}" -- "${source}" RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
      string(STRIP "${error}" error)
      set(fault "could not be written stripped of its debug information (${error})")
    endif()
  else()
    file(COPY_FILE "${source}" "${partial}" RESULT result)
    if(NOT result EQUAL 0)
      string(REGEX REPLACE "\\.$" "" result "${result}")
      set(fault "could not be copied: ${result}")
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
  file(REMOVE_RECURSE "${private}")
  if(NOT fault STREQUAL "")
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

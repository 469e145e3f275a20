# Where `cmake --install` puts Ombrel, and the record of it that brevane-uninstall reads.
#
# The uninstaller removes an installation by what the installation key records: the
# prefix, the program folder, the shortcuts and the manifest of every file and link the
# install wrote. It deletes the program folder whole (it knows the shape of the
# product's own folders, <prefix>/lib/Caskel/Ombrel among them) and each shortcut only
# while it is still a link into the program folder that the manifest lists. So, by
# default, everything the install puts in place is either inside the program folder or a
# shortcut (a link) made with ombrel_install_shortcut(). The shared data lives inside
# the program folder too, in share/Caskel/Ombrel beside the program, as in the build folder,
# where the program finds it from its own place. Nothing is put at <prefix>/share/Caskel/Ombrel:
# for the prefix ~/.local that is the user's own data folder (XDG_DATA_HOME), which holds the
# settings the user keeps, and those must never lie in what an uninstall removes.
#
# A package manager's install (OMBREL_INSTALL_UNINSTALLER off) has neither uninstaller nor
# record, and removes what it installed itself: it follows the layout distributions ask
# for instead, every part a real file where it is looked for. The program is in bin/, its
# application-data folder (the shared data in <publisher>/<product>, the manual in
# <maker>/<product>) is share/ombrel/, and the launcher, icons, AppStream file, manual
# page and licences lie in the desktop's and the distribution's own folders. The program
# finds its data from its own place in either layout (BaseGraphicsApplication).
#
# To install more: take the place to install to from ombrel_install_destination(), and
# link it from where it is looked for with ombrel_install_shortcut(). The record is
# written after every other install rule, so its manifest holds everything they installed.
include(GNUInstallDirs)

# The folders an install makes are rwxr-xr-x whatever the umask of whoever installs: under a
# umask of 002 they would let the group write, and the uninstaller passes no folder that
# others than its owner may write. The install rules make them with these rights, which a
# umask such as 027 or 077 still takes from; so the folders the install made, and those of
# the program folder, are given them once everything is written (ombrel_install_folder_modes);
# the shortcuts' folders and the record's are made so by their own steps.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                               WORLD_READ WORLD_EXECUTE)

set(OMBREL_INSTALL_PROGRAM_FOLDER "lib/Caskel/Ombrel")
if(OMBREL_INSTALL_UNINSTALLER)
  set(OMBREL_INSTALL_APPLICATION_DATA "${CMAKE_INSTALL_DATAROOTDIR}")
else()
  set(OMBREL_INSTALL_APPLICATION_DATA "${CMAKE_INSTALL_DATAROOTDIR}/ombrel")
endif()
set_property(GLOBAL PROPERTY OMBREL_INSTALL_SHORTCUTS "")
# Each shortcut's place with the text of its link, for the check of what stands there.
set_property(GLOBAL PROPERTY OMBREL_INSTALL_SHORTCUT_LINKS "")

# Sets VARIABLE to the folder (relative to the prefix) a part of the installation is
# installed into: the folder IN_PROGRAM_FOLDER of the program folder ("" for the program
# folder itself), from which a shortcut then leads to where it is looked for; in a package
# manager's install, LOOKED_FOR, the folder where it is looked for.
# Root's install judges the way to each of them (ombrel_check_way_for_root).
set_property(GLOBAL PROPERTY OMBREL_INSTALL_DESTINATIONS "")
function(ombrel_install_destination variable in_program_folder looked_for)
  if(NOT OMBREL_INSTALL_UNINSTALLER)
    set(destination "${looked_for}")
  elseif(in_program_folder STREQUAL "")
    set(destination "${OMBREL_INSTALL_PROGRAM_FOLDER}")
  else()
    set(destination "${OMBREL_INSTALL_PROGRAM_FOLDER}/${in_program_folder}")
  endif()
  set_property(GLOBAL APPEND PROPERTY OMBREL_INSTALL_DESTINATIONS "${destination}")
  set(${variable} "${destination}" PARENT_SCOPE)
endfunction()

# Installs a symbolic link at LINK to TARGET (both relative to the prefix; the link
# itself is relative, so a DESTDIR staging stays valid) and records it as the shortcut
# NAME. Nothing where LINK is TARGET: a part a package manager's install put where it is
# looked for needs no link.
function(ombrel_install_shortcut name link target)
  if(link STREQUAL target)
    return()
  endif()
  get_filename_component(link_folder "/${link}" DIRECTORY)
  file(RELATIVE_PATH relative_target "${link_folder}" "/${target}")
  string(CONFIGURE [=[
    set(link "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@link@")
    # Each folder missing on the way is made with the install's folder permissions.
    get_filename_component(folder "${link}" DIRECTORY)
    ombrel_make_install_folders("${folder}")
    if(IS_SYMLINK "${link}")
      file(REMOVE "${link}")
    endif()
    message(STATUS "Installing: ${link}")
    file(CREATE_LINK "@relative_target@" "${link}" RESULT result SYMBOLIC)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "Cannot create the link ${link}: ${result}")
    endif()
    # Manifest entries name files where they lie on the target system, without DESTDIR.
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_PREFIX}/@link@")
  ]=] code @ONLY)
  install(CODE "${code}")
  set_property(GLOBAL APPEND PROPERTY OMBREL_INSTALL_SHORTCUTS "${name}=${link}")
  set_property(GLOBAL APPEND PROPERTY OMBREL_INSTALL_SHORTCUT_LINKS "${link}=${relative_target}")
endfunction()

# Installs the built program TARGET into FOLDER (relative to the prefix) whole or not at all
# (InstallWholeProgram.cmake): never cut short by a full disk where it belongs.
function(ombrel_install_program target folder)
  install(CODE "ombrel_install_whole_program(\"$<TARGET_FILE:${target}>\" \"${folder}\" \"${CMAKE_STRIP}\")")
endfunction()

# An install never starts with a part of the product unbuilt: it would stop at the missing
# file after writing the others and before the record, and nothing could remove them. Each
# built file the install copies is named with ombrel_install_built(); the first install rule
# checks them all before anything is written. It also notes which folders of the layout (those
# that hold the program folder and the shortcuts) are not there yet: the record names the
# folders the install made, for the uninstaller to remove once they are empty. It notes too
# whether the program folder is there already, an install over one still installed, whose
# record's made folders stay named as made; after an uninstall, which removed them, whatever
# stands in their places was made by someone else. A staged install (DESTDIR) cannot tell
# what the target system holds, and names none.
set_property(GLOBAL PROPERTY OMBREL_INSTALL_BUILT_FILES "")
function(ombrel_install_built file)
  set_property(GLOBAL APPEND PROPERTY OMBREL_INSTALL_BUILT_FILES "${file}")
endfunction()
set(OMBREL_INSTALL_CHECK "${PROJECT_BINARY_DIR}/OmbrelInstallCheck.cmake")
set(OMBREL_INSTALL_PLACE_CHECK "${CMAKE_CURRENT_LIST_DIR}/InstallPlaceCheck.cmake")
set(OMBREL_INSTALL_SHORTCUT_CHECK "${CMAKE_CURRENT_LIST_DIR}/InstallShortcutCheck.cmake")
set(OMBREL_INSTALL_WHOLE_PROGRAM "${CMAKE_CURRENT_LIST_DIR}/InstallWholeProgram.cmake")
set(OMBREL_WAY_JUDGE "$<TARGET_FILE:brevane-judge-way>")
# What makes the install's folders with their modes from their first moment
# (InstallWholeProgram.cmake): the system's own, never one a folder on the PATH holds.
find_program(OMBREL_MKDIR mkdir PATHS /usr/bin /bin NO_DEFAULT_PATH REQUIRED)
# Root's cmake --install in a build that another user owns is refused before anything else, for
# every component: CMake writes its list of installed files into the build folder, as root
# through whatever link that user put there (onto a file of root's, or into a folder only root
# may enter), and runs the build's own install scripts, which that user may change, as root.
# The check is the first thing those scripts do, so it holds for a build as its configure made
# it; an owner who changes them has root run whatever they wrote, which no check in them can
# prevent: root installs another user's build with scripts/install.sh, which never runs
# cmake --install as root there (docs/installing.md). It runs no program that a folder on the PATH
# holds, and tells root by /proc, where the kernel says who runs it.
find_program(OMBREL_STAT stat PATHS /usr/bin /bin NO_DEFAULT_PATH REQUIRED)
string(CONFIGURE [=[
  file(STRINGS "/proc/self/status" ombrel_uids REGEX "^Uid:")
  if(NOT ombrel_uids MATCHES "^Uid:[ 	]+[0-9]+[ 	]+([0-9]+)")
    message(FATAL_ERROR "Ombrel was not installed, and nothing was written: /proc/self/status does not say who "
                        "installs, and root installs no build that another user owns.")
  endif()
  if(CMAKE_MATCH_1 STREQUAL "0")
    foreach(ombrel_folder "@PROJECT_BINARY_DIR@" "@PROJECT_SOURCE_DIR@")
      execute_process(COMMAND "@OMBREL_STAT@" -L -c "%u %U" -- "${ombrel_folder}" OUTPUT_VARIABLE ombrel_owner
                      RESULT_VARIABLE ombrel_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT ombrel_result EQUAL 0)
        message(FATAL_ERROR "Ombrel was not installed, and nothing was written: who owns '${ombrel_folder}' "
                            "cannot be told, and root installs no build that another user owns.")
      endif()
      if(NOT ombrel_owner MATCHES "^0 ")
        string(REGEX REPLACE "^[0-9]+ " "" ombrel_owner "${ombrel_owner}")
        message(FATAL_ERROR "Ombrel was not installed, and nothing was written: '${ombrel_folder}' belongs to "
                            "the user ${ombrel_owner}, not to root, and root's cmake --install of this build would "
                            "run that user's install scripts as root and write its list of installed files into "
                            "the build folder, through whatever link ${ombrel_owner} put there. Install with "
                            "sudo scripts/install.sh in that checkout instead: ${ombrel_owner} builds and "
                            "installs into a staging folder with their own rights, and root copies what was "
                            "staged (docs/installing.md says why).")
      endif()
    endforeach()
  endif()
]=] ombrel_owner_check @ONLY)
install(CODE "${ombrel_owner_check}" ALL_COMPONENTS)
# The default layout installed into its real place (no DESTDIR) is written whole or not at all,
# by the one way that can: staged by a cmake --install of this build into a staging folder,
# judged, recorded and copied by brevane-install (scripts/install-owners-stage.sh). The rules
# below then write nothing: they end this script, which runs them in place, and they serve that
# staging, a packager's DESTDIR and a package manager's layout, which keeps no record. So does
# a prefix whose names below the staging folder (mktemp's, in TMPDIR) would pass the 4095 bytes
# the system takes for a name, where the prefix alone leaves the install's names their room.
find_program(OMBREL_ENV env PATHS /usr/bin /bin NO_DEFAULT_PATH REQUIRED)
set(ombrel_staged_install "")
if(OMBREL_INSTALL_UNINSTALLER)
  string(CONFIGURE [=[
  get_filename_component(ombrel_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  set(ombrel_staging "$ENV{TMPDIR}")
  if(ombrel_staging STREQUAL "")
    set(ombrel_staging /tmp)
  endif()
  string(LENGTH "${ombrel_prefix}${ombrel_staging}/tmp.XXXXXXXXXX" ombrel_length)
  if("$ENV{DESTDIR}" STREQUAL "" AND ombrel_length LESS_EQUAL 3994)
    set(ombrel_arguments --config "${CMAKE_INSTALL_CONFIG_NAME}")
    if(CMAKE_INSTALL_DO_STRIP)
      list(APPEND ombrel_arguments --strip)
    endif()
    if(CMAKE_INSTALL_COMPONENT)
      list(APPEND ombrel_arguments --component "${CMAKE_INSTALL_COMPONENT}")
    endif()
    file(STRINGS "/proc/self/status" ombrel_uids REGEX "^Uid:")
    string(REGEX REPLACE "^Uid:[ 	]+[0-9]+[ 	]+([0-9]+).*" "\\1" ombrel_user "${ombrel_uids}")
    # Started with INT as cmake got it, which ends it and says what that left.
    execute_process(COMMAND "@OMBREL_ENV@" --default-signal=INT "@PROJECT_SOURCE_DIR@/scripts/install-owners-stage.sh"
                            --from-cmake-install "${CMAKE_COMMAND}" "@PROJECT_BINARY_DIR@" "${ombrel_user}"
                            "${ombrel_prefix}" ${ombrel_arguments}
                    RESULT_VARIABLE ombrel_result)
    if(NOT ombrel_result EQUAL 0)
      message(FATAL_ERROR "Ombrel's install into ${ombrel_prefix} did not finish (above).")
    endif()
    return()
  endif()
]=] ombrel_staged_install @ONLY)
endif()
# Before it, a prefix the record could not hold is refused (InstallPrefixCheck.cmake).
install(CODE "include(\"${CMAKE_CURRENT_LIST_DIR}/InstallPrefixCheck.cmake\")
${ombrel_staged_install}
include(\"${OMBREL_INSTALL_CHECK}\")")
function(ombrel_write_install_check)
  get_property(built GLOBAL PROPERTY OMBREL_INSTALL_BUILT_FILES)
  get_property(shortcuts GLOBAL PROPERTY OMBREL_INSTALL_SHORTCUTS)
  get_property(shortcut_links GLOBAL PROPERTY OMBREL_INSTALL_SHORTCUT_LINKS)
  get_property(destinations GLOBAL PROPERTY OMBREL_INSTALL_DESTINATIONS)
  list(REMOVE_DUPLICATES destinations)
  set(layout_folders "")
  foreach(place IN LISTS shortcuts ITEMS "=${OMBREL_INSTALL_PROGRAM_FOLDER}/")
    string(REGEX REPLACE "^[^=]*=" "" place "${place}")
    get_filename_component(folder "${place}" DIRECTORY)
    while(folder)
      list(APPEND layout_folders "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES layout_folders)
  string(CONFIGURE [=[
    include("@OMBREL_INSTALL_PLACE_CHECK@")
    include("@OMBREL_INSTALL_SHORTCUT_CHECK@")
    include("@OMBREL_INSTALL_WHOLE_PROGRAM@")
    set(OMBREL_MKDIR "@OMBREL_MKDIR@")
    set(built "@built@")
    set(missing "")
    foreach(file IN LISTS built)
      if(NOT EXISTS "${file}")
        string(APPEND missing "\n  ${file}")
      endif()
    endforeach()
    if(missing)
      message(FATAL_ERROR "Ombrel is not completely built, so nothing was installed. Missing:${missing}\n"
                          "Build and install with scripts/install.sh, or build the target ombrel_installable first.")
    endif()
    set(OMBREL_INSTALL_MADE_FOLDERS "")
    set(OMBREL_INSTALL_OVER_INSTALLED "")
    set(layout_folders "@layout_folders@")
    # The folders that are not there yet, on the way to the prefix and in its layout, where the
    # install writes (a staging folder's included): the install makes them rwxr-xr-x once it has
    # written everything, whatever the umask (the install rules' folders lose to it what it takes).
    set(OMBREL_INSTALL_NEW_FOLDERS "")
    get_filename_component(written_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    set(folder "${written_prefix}")
    while(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}")
      list(APPEND OMBREL_INSTALL_NEW_FOLDERS "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
    foreach(folder IN LISTS layout_folders)
      if(NOT EXISTS "${written_prefix}/${folder}" AND NOT IS_SYMLINK "${written_prefix}/${folder}")
        list(APPEND OMBREL_INSTALL_NEW_FOLDERS "${written_prefix}/${folder}")
      endif()
    endforeach()
    # A shortcut replaces only the link an earlier install put in its place.
    ombrel_check_shortcut_places("${written_prefix}" "@OMBREL_INSTALL_PROGRAM_FOLDER@" @shortcut_links@)
    if("$ENV{DESTDIR}" STREQUAL "")
      get_filename_component(layout_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
      # The uninstaller reaches every place from the prefix as it lies, through no link (a user
      # could lead one anywhere while root follows it), and finds its own record from where
      # its program lies: what the install wrote through a link below the prefix (lib, bin or
      # share on another disk) is out of its reach, and an uninstaller lying there knows no
      # record. So a link on the way to any folder the install writes into is refused here,
      # before anything is written. A link to the prefix itself, or above it, is no such link:
      # the record names the prefix as it lies. A package manager's install, which has no
      # uninstaller, may write through any link.
      set(written_folders "")
      set(with_uninstaller "@OMBREL_INSTALL_UNINSTALLER@")
      if(with_uninstaller)
        set(written_folders ${layout_folders} "@OMBREL_INSTALL_PROGRAM_FOLDER@")
      endif()
      get_filename_component(real_prefix "${layout_prefix}" REALPATH)
      if(written_folders AND NOT IS_ABSOLUTE "@CMAKE_INSTALL_SYSCONFDIR@" AND NOT real_prefix STREQUAL "/usr")
        list(APPEND written_folders "@CMAKE_INSTALL_SYSCONFDIR@/xdg/Caskel")
      endif()
      set(program_folder "${layout_prefix}/@OMBREL_INSTALL_PROGRAM_FOLDER@")
      ombrel_check_install_places("${layout_prefix}" "${program_folder}" ${written_folders})
      # Relative to the prefix: the record spells them below the prefix as it lies.
      foreach(folder IN LISTS layout_folders)
        if(NOT EXISTS "${layout_prefix}/${folder}" AND NOT IS_SYMLINK "${layout_prefix}/${folder}")
          list(APPEND OMBREL_INSTALL_MADE_FOLDERS "${folder}")
        endif()
      endforeach()
      if(IS_DIRECTORY "${program_folder}" AND NOT IS_SYMLINK "${program_folder}")
        set(OMBREL_INSTALL_OVER_INSTALLED yes)
      endif()
    endif()
    # Root writes, staged or not, only where no other user can change the way to what it writes
    # into (InstallPlaceCheck.cmake): the layout's folders, every folder an install rule fills,
    # and the record's folder, which lies outside the prefix for /usr.
    get_filename_component(recorded_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    if("$ENV{DESTDIR}" STREQUAL "")
      get_filename_component(recorded_prefix "${recorded_prefix}" REALPATH)
    endif()
    set(record_folder "")
    set(recorded "@OMBREL_INSTALL_UNINSTALLER@")
    if(recorded AND IS_ABSOLUTE "@CMAKE_INSTALL_SYSCONFDIR@")
      set(record_folder "$ENV{DESTDIR}@CMAKE_INSTALL_SYSCONFDIR@/xdg/Caskel")
    elseif(recorded AND recorded_prefix STREQUAL "/usr")
      set(record_folder "$ENV{DESTDIR}/etc/xdg/Caskel")
    elseif(recorded)
      set(record_folder "${written_prefix}/@CMAKE_INSTALL_SYSCONFDIR@/xdg/Caskel")
    endif()
    ombrel_check_way_for_root("@OMBREL_WAY_JUDGE@" "${written_prefix}" "${written_prefix}/@OMBREL_INSTALL_PROGRAM_FOLDER@"
                              record_folder ${layout_folders} @destinations@)

    # Records the installation: FILES, every file and link installed (CMake's manifest), and
    # LINKS, each shortcut still to be made as "PLACE=TEXT" (below the prefix).
    function(ombrel_record_installation files links)
      # The record names everything by absolute paths, as the uninstaller wants them (the prefix
      # is one, InstallPrefixCheck.cmake), and through no link: the
      # uninstaller follows none, so a prefix given through one (/srv/ul for /usr/local) is
      # recorded as it lies, every place below it alike. A staged install's prefix is the
      # target system's, where this one's links mean nothing.
      get_filename_component(given_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
      set(prefix "${given_prefix}")
      if("$ENV{DESTDIR}" STREQUAL "")
        get_filename_component(prefix "${given_prefix}" REALPATH)
      endif()
      string(LENGTH "${given_prefix}/" given_length)
      if(IS_ABSOLUTE "@CMAKE_INSTALL_SYSCONFDIR@")
        set(settings "@CMAKE_INSTALL_SYSCONFDIR@/xdg")
      elseif(prefix STREQUAL "/usr")
        set(settings "/etc/xdg")
      else()
        set(settings "${prefix}/@CMAKE_INSTALL_SYSCONFDIR@/xdg")
      endif()
      set(shortcuts "@shortcuts@")
      set(record_arguments "")
      if(NOT "$ENV{DESTDIR}" STREQUAL "")
        list(APPEND record_arguments --destdir "$ENV{DESTDIR}")
      endif()
      foreach(shortcut IN LISTS shortcuts)
        string(REGEX REPLACE "=.*$" "" name "${shortcut}")
        string(REGEX REPLACE "^[^=]*=" "" link "${shortcut}")
        list(APPEND record_arguments --shortcut "${name}=${prefix}/${link}")
      endforeach()
      # The manifest: every file and link installed so far, as it lies on the target
      # system (CMake keeps a DESTDIR staging folder out of these names); the record says
      # what each one is, so the uninstaller can tell it from what replaced it since.
      foreach(file IN LISTS files)
        get_filename_component(file "${file}" ABSOLUTE)
        string(SUBSTRING "${file}" 0 ${given_length} start)
        if(start STREQUAL "${given_prefix}/")
          string(SUBSTRING "${file}" ${given_length} -1 below)
          set(file "${prefix}/${below}")
        endif()
        list(APPEND record_arguments --file "${file}")
      endforeach()
      foreach(link IN LISTS links)
        list(APPEND record_arguments --link "${prefix}/${link}")
      endforeach()
      foreach(folder IN LISTS OMBREL_INSTALL_MADE_FOLDERS)
        list(APPEND record_arguments --folder "${prefix}/${folder}")
      endforeach()
      # The record written once everything is, over the one this install wrote before it wrote
      # anything, keeps every folder that one named: those this install made, and those it found
      # made by the install it installs over, or by an earlier one that stopped before it made the
      # program folder (brevane-record-installation tells which).
      if(OMBREL_INSTALL_OVER_INSTALLED OR (files AND "$ENV{DESTDIR}" STREQUAL ""))
        list(APPEND record_arguments --installed-over "${prefix}/@OMBREL_INSTALL_PROGRAM_FOLDER@")
      endif()
      set(beforehand "")
      if(NOT files)
        string(CONCAT beforehand " what the install is to write, before it writes it (should it stop, install "
                      "again: its uninstaller then removes all it wrote)")
      endif()
      message(STATUS "Recording the installation in: $ENV{DESTDIR}${settings}/Caskel/Ombrel.conf${beforehand}")
      execute_process(COMMAND "$<TARGET_FILE:brevane-record-installation>" "$ENV{DESTDIR}${settings}" Ombrel
                              "${prefix}" "${prefix}/@OMBREL_INSTALL_PROGRAM_FOLDER@" ${record_arguments}
                      RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "Cannot record the installation in ${settings}")
      endif()
    endfunction()
    set(with_uninstaller "@OMBREL_INSTALL_UNINSTALLER@")
    if(with_uninstaller)
      ombrel_record_installation("" "@shortcut_links@")
      # The uninstaller that removes what a stopped install wrote, named in the line that says
      # it stopped; a staged install's does not run where it is staged.
      if("$ENV{DESTDIR}" STREQUAL "")
        set(OMBREL_INSTALL_UNINSTALLER_PLACE "${written_prefix}/@OMBREL_INSTALL_PROGRAM_FOLDER@/brevane-uninstall")
      endif()
      ombrel_make_private_program_folder("${written_prefix}/@OMBREL_INSTALL_PROGRAM_FOLDER@")
    endif()
  ]=] code @ONLY)
  file(GENERATE OUTPUT "${OMBREL_INSTALL_CHECK}" CONTENT "${code}")
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL ombrel_write_install_check)

# The places below the prefix where this layout installs anything, for brevane-install, which
# judges what another user staged by them: taken from the very lists the install rules above are
# made from, so that the two never drift apart. A staging that names any other place (a program
# beside the system's in sbin/, another command in bin/) is refused.
set(OMBREL_LAYOUT_PLACES_FOLDER "${PROJECT_BINARY_DIR}/generated/layout-places")
# Each place is written into the program's text between quotes as it is.
function(ombrel_check_layout_place place)
  if(place MATCHES "[\"\\\\]")
    message(FATAL_ERROR "The install's place '${place}' holds a quote or a backslash, which the list of its places "
                        "cannot hold: choose another.")
  endif()
endfunction()
function(ombrel_write_layout_places)
  get_property(shortcuts GLOBAL PROPERTY OMBREL_INSTALL_SHORTCUTS)
  get_property(folders GLOBAL PROPERTY OMBREL_INSTALL_DESTINATIONS)
  if(OMBREL_INSTALL_UNINSTALLER)
    list(APPEND folders "${OMBREL_INSTALL_PROGRAM_FOLDER}")
  endif()
  list(REMOVE_DUPLICATES folders)
  set(shortcut_places "")
  foreach(shortcut IN LISTS shortcuts)
    string(REGEX REPLACE "^[^=]*=" "" place "${shortcut}")
    ombrel_check_layout_place("${place}")
    string(APPEND shortcut_places "\n    \"${place}\",")
  endforeach()
  set(folder_places "")
  foreach(folder IN LISTS folders)
    ombrel_check_layout_place("${folder}")
    string(APPEND folder_places "\n    \"${folder}\",")
  endforeach()
  file(GENERATE OUTPUT "${OMBREL_LAYOUT_PLACES_FOLDER}/LayoutPlaces.h" CONTENT "#pragma once

// Made by cmake/OmbrelInstall.cmake from the install rules of this build: the places below the
// prefix where its layout installs anything.
#include <string>
#include <vector>

namespace LayoutPlaces {

// Where each shortcut goes.
inline const std::vector<std::string> Shortcuts = {${shortcut_places}
};
// The folders the install fills, each with whatever it holds.
inline const std::vector<std::string> Folders = {${folder_places}
};

} // namespace LayoutPlaces
")
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL ombrel_write_layout_places)

# The shared data: the program's own files of data/ (InstallProgramData.cmake names them),
# never whatever else lies there. Installed after the uninstaller (src/uninstaller), which
# comes first so that it is in place to remove whatever an install stopped after it wrote.
function(ombrel_install_shared_data)
  set(ombrel_shared_data "${OMBREL_INSTALL_APPLICATION_DATA}/Caskel/Ombrel")
  ombrel_install_destination(ombrel_data_folder share/Caskel/Ombrel "${ombrel_shared_data}")
  install(CODE "set(OMBREL_DATA_SOURCE \"${PROJECT_SOURCE_DIR}/data\")
set(OMBREL_DATA_DESTINATION \"${ombrel_data_folder}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/InstallProgramData.cmake\")")
  # Installs before this one linked <prefix>/share/Caskel/Ombrel to their data in the program
  # folder; the user's settings then went through that link into the program folder.
  if(OMBREL_INSTALL_UNINSTALLER)
    install(CODE "set(OMBREL_DATA_SOURCE \"${PROJECT_SOURCE_DIR}/data\")
set(OMBREL_OLD_SHARED_DATA_LINK \"${CMAKE_INSTALL_DATAROOTDIR}/Caskel/Ombrel\")
set(OMBREL_OLD_DATA_FOLDER \"${OMBREL_INSTALL_PROGRAM_FOLDER}/data\")
include(\"${PROJECT_SOURCE_DIR}/cmake/MoveUserSettingsOutOfProgramFolder.cmake\")")
  endif()
endfunction()

# The installation key goes into the system-wide settings store, <sysconfdir>/xdg: /etc/xdg
# for the prefix /usr, <prefix>/etc/xdg otherwise (as GNUInstallDirs places sysconfdir). It is
# written twice: before the install writes anything (OmbrelInstallCheck.cmake), naming the
# program folder, the shortcuts it is to make and the folders it is to make, so that an install
# stopped at any point (a signal, a full disk) leaves a record of all it may have written; and
# after every other install rule, with the manifest of what was written.
function(ombrel_install_record)
  install(CODE "ombrel_record_installation(\"\${CMAKE_INSTALL_MANIFEST_FILES}\" \"\")")
endfunction()
# After every other install rule, before the record: the folders the install made, and every
# folder of the program folder, which is the install's alone, are made rwxr-xr-x. A umask that
# takes the group's or everyone's rights away (027, 077) left them to their owner, and no other
# user could start the program.
function(ombrel_install_folder_modes)
  string(CONFIGURE [=[
    set(folders "")
    get_filename_component(program_folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@OMBREL_INSTALL_PROGRAM_FOLDER@"
                           ABSOLUTE)
    # The folders in the program folder first: until they have their modes only the installer
    # may enter the program folder (the install wrote into it so), which opens last of all.
    if(IS_DIRECTORY "${program_folder}" AND NOT IS_SYMLINK "${program_folder}")
      ombrel_entries_below("${program_folder}" folders)
    endif()
    list(APPEND folders ${OMBREL_INSTALL_NEW_FOLDERS})
    if(IS_DIRECTORY "${program_folder}" AND NOT IS_SYMLINK "${program_folder}")
      list(APPEND folders "${program_folder}")
    endif()
    foreach(folder IN LISTS folders)
      if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
        file(CHMOD "${folder}" DIRECTORY_PERMISSIONS @CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS@)
      endif()
    endforeach()
  ]=] code @ONLY)
  install(CODE "${code}")
endfunction()
cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL ombrel_install_folder_modes)
if(OMBREL_INSTALL_UNINSTALLER)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL ombrel_install_record)
endif()

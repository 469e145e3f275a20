# Run at install time (cmake --install), for the default layout. Installs before this one
# made <prefix>/${OMBREL_OLD_SHARED_DATA_LINK} a link to their data in the program folder,
# <prefix>/${OMBREL_OLD_DATA_FOLDER}. For the prefix ~/.local that place is the user's own
# data folder, so the settings the user kept went through the link into the program folder,
# which an uninstall removes whole. Such a link is made the real folder it should have been,
# holding every file of the user's from behind it: whatever the old data folder holds that is
# not one of the program's own files (OMBREL_DATA_SOURCE), byte for byte: a user who saved a
# look under a factory look's name made a file of their own. Anything else at that place (a
# folder, another link) is the user's and is left as it is. A staged install (DESTDIR) is not
# the target system and changes nothing there.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
get_filename_component(ombrel_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(link "${ombrel_prefix}/${OMBREL_OLD_SHARED_DATA_LINK}")
if(NOT IS_SYMLINK "${link}")
  return()
endif()
# Only the very link an earlier install wrote: its text was relative, from the link's folder.
get_filename_component(link_folder "/${OMBREL_OLD_SHARED_DATA_LINK}" DIRECTORY)
file(RELATIVE_PATH installed_text "${link_folder}" "/${OMBREL_OLD_DATA_FOLDER}")
file(READ_SYMLINK "${link}" text)
if(NOT text STREQUAL installed_text)
  return()
endif()
set(old_data "${ombrel_prefix}/${OMBREL_OLD_DATA_FOLDER}")
set(users_files "")
if(IS_DIRECTORY "${old_data}" AND NOT IS_SYMLINK "${old_data}")
  file(GLOB_RECURSE old_files LIST_DIRECTORIES false RELATIVE "${old_data}" "${old_data}/*")
  foreach(file IN LISTS old_files)
    set(factory "${OMBREL_DATA_SOURCE}/${file}")
    set(found "${old_data}/${file}")
    set(users yes)
    if(EXISTS "${factory}" AND NOT IS_SYMLINK "${found}")
      file(SHA256 "${factory}" factory_hash)
      file(SHA256 "${found}" found_hash)
      if(factory_hash STREQUAL found_hash)
        set(users no)
      endif()
    endif()
    if(users)
      list(APPEND users_files "${file}")
    endif()
  endforeach()
endif()
message(STATUS "Making the user's folder ${link} (a link into the program folder until now)")
file(REMOVE "${link}")
file(MAKE_DIRECTORY "${link}")
foreach(file IN LISTS users_files)
  get_filename_component(folder "${link}/${file}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  # Moved, not copied: the uninstall removes the program folder whole.
  file(RENAME "${old_data}/${file}" "${link}/${file}" RESULT result NO_REPLACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Cannot move the user's file ${old_data}/${file} to ${link}/${file}: ${result}")
  endif()
  message(STATUS "Kept the user's file: ${link}/${file}")
endforeach()

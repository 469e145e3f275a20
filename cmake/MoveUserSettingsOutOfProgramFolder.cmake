# Run at install time (cmake --install), for the default layout. Installs before this one
# made <prefix>/${OMBREL_OLD_SHARED_DATA_LINK} a link to their data in the program folder,
# <prefix>/${OMBREL_OLD_DATA_FOLDER}. For the prefix ~/.local that place is the user's own
# data folder, so the settings the user kept went through the link into the program folder,
# which an uninstall removes whole. Such a link is made the real folder it should have been,
# holding every file of the user's from behind it: the old data folder, moved whole, less the
# program's own files (OMBREL_DATA_SOURCE), byte for byte: a user who saved a look under a
# factory look's name made a file of their own. Anything else at that place (a folder,
# another link) is the user's and is left as it is. A staged install (DESTDIR) is not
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
message(STATUS "Making the user's folder ${link} (a link into the program folder until now)")
file(REMOVE "${link}")
if(NOT IS_DIRECTORY "${old_data}" OR IS_SYMLINK "${old_data}")
  file(MAKE_DIRECTORY "${link}")
  return()
endif()
# The old data folder is moved whole, in one step: a list of the user's files could not carry
# every name they may have given one (a ";" splits a CMake list), and a file left behind in
# the program folder would go with it at the next uninstall.
file(RENAME "${old_data}" "${link}" RESULT result)
if(NOT result EQUAL 0)
  file(CREATE_LINK "${text}" "${link}" SYMBOLIC)
  message(FATAL_ERROR "Cannot move the user's settings from ${old_data} to ${link}: ${result}. "
                      "Nothing was moved, and ${link} leads to them as before.")
endif()
# Then the program's own files leave it, byte for byte the same as ours: a user who saved a
# look under a factory look's name made a file of their own, and so is a link, a folder or a
# file that cannot be read in a factory file's place, or anything reached through a link. Ours
# are read through no link either: root's staged install takes them from what another user
# staged, who could lead a link there to a file only root may read.
file(GLOB_RECURSE factory_files LIST_DIRECTORIES false RELATIVE "${OMBREL_DATA_SOURCE}" "${OMBREL_DATA_SOURCE}/*")
set(emptied "")
foreach(file IN LISTS factory_files)
  get_filename_component(folder "${file}" DIRECTORY)
  string(REPLACE "/" ";" parts "${folder}")
  set(way "${link}")
  set(source_way "${OMBREL_DATA_SOURCE}")
  set(plain yes)
  foreach(part IN LISTS parts)
    string(APPEND way "/${part}")
    string(APPEND source_way "/${part}")
    if(IS_SYMLINK "${way}" OR NOT IS_DIRECTORY "${way}" OR IS_SYMLINK "${source_way}")
      set(plain no)
    endif()
  endforeach()
  set(found "${link}/${file}")
  if(NOT plain OR IS_SYMLINK "${OMBREL_DATA_SOURCE}/${file}" OR IS_SYMLINK "${found}" OR IS_DIRECTORY "${found}"
     OR NOT EXISTS "${found}")
    continue()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OMBREL_DATA_SOURCE}/${file}" "${found}"
                  RESULT_VARIABLE differ OUTPUT_QUIET ERROR_QUIET)
  if(differ EQUAL 0)
    file(REMOVE "${found}")
    while(NOT folder STREQUAL "")
      list(APPEND emptied "${folder}")
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
  endif()
endforeach()
# A folder that held nothing but the program's files goes with them, the deepest first.
list(REMOVE_DUPLICATES emptied)
list(SORT emptied ORDER DESCENDING)
foreach(folder IN LISTS emptied)
  file(GLOB left LIST_DIRECTORIES true "${link}/${folder}/*" "${link}/${folder}/.*")
  if(NOT left)
    file(REMOVE_RECURSE "${link}/${folder}")
  endif()
endforeach()
message(STATUS "Kept the user's own files in ${link}")

# Where an install may write, judged on the target system before it writes anything: the
# install's own check (OmbrelInstall.cmake) includes it, and root, installing what another user
# staged (scripts/install-owners-stage.sh), runs it with -P on the folders it is to copy into:
#   cmake -DOMBREL_CHECKED_PREFIX=PREFIX -DOMBREL_CHECKED_PROGRAM_FOLDER=lib/Caskel/Ombrel
#         -DOMBREL_CHECKED_FOLDERS="FOLDER;..." -DOMBREL_CHECKED_RECORD_FOLDER=FOLDER
#         -DOMBREL_WAY_JUDGE=brevane-judge-way [-DOMBREL_CHECKED_DESTDIR=DESTDIR]
#         -P InstallPlaceCheck.cmake
# (the folders relative to the prefix, the record's folder as the target system names it). It
# ends with a line that names what it refuses.
# Every entry below the folder, through no link: the prefix holds no "[" or "]"
# (InstallPrefixCheck.cmake), so its "*" and "?" are taken as themselves in brackets.
function(ombrel_entries_below folder variable)
  string(REGEX REPLACE "([*?])" "[\\1]" pattern "${folder}")
  cmake_policy(PUSH)
  cmake_policy(SET CMP0009 NEW)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${pattern}/*")
  cmake_policy(POP)
  set(${variable} "${entries}" PARENT_SCOPE)
endfunction()

# Refuses a link on the way from LAYOUT_PREFIX (absolute, as given) to each folder of ARGN
# (relative to it) or in the folder PROGRAM_FOLDER (absolute).
function(ombrel_check_install_places layout_prefix program_folder)
  set(written_folders ${ARGN})
  macro(refuse_link place)
    file(READ_SYMLINK "${place}" target)
    message(FATAL_ERROR "Ombrel was not installed, and nothing was written: '${place}' is a link (to "
                        "'${target}'), and the install would write through it. Its uninstaller follows no "
                        "link, so it could never remove what lies behind one. Install with --prefix naming a "
                        "folder in which bin, etc, lib and share, and the folders the install fills in them, "
                        "are folders rather than links (the prefix itself may be a link), or make "
                        "'${place}' a folder of its own.")
  endmacro()
  foreach(folder IN LISTS written_folders)
    set(place "${layout_prefix}")
    string(REPLACE "/" ";" parts "${folder}")
    foreach(part IN LISTS parts)
      string(APPEND place "/${part}")
      if(IS_SYMLINK "${place}")
        refuse_link("${place}")
      endif()
    endforeach()
  endforeach()
  # An install over an earlier one writes into the folders of its program folder, whose
  # uninstaller removes a link there as a link and leaves what lies behind it.
  if(written_folders AND IS_DIRECTORY "${program_folder}" AND NOT IS_SYMLINK "${program_folder}")
    ombrel_entries_below("${program_folder}" entries)
    foreach(entry IN LISTS entries)
      if(IS_SYMLINK "${entry}" AND IS_DIRECTORY "${entry}")
        refuse_link("${entry}")
      endif()
    endforeach()
  endif()
endfunction()

# Run as root, the install writes only where no other user can change the way to what it
# writes into: in a prefix or a staging folder (DESTDIR) of a user's, or below a folder others
# may write, that user could make a folder a link once the checks have looked, or while root
# copies, and root would write through it wherever it led. So the whole way from "/" to the
# prefix as WRITTEN_PREFIX spells it (DESTDIR's folders included), to each folder of FOLDERS
# below it, to every folder in PROGRAM_FOLDER, and to each absolute place of the list
# ALSO_WRITTEN (the record's folder, outside the prefix for /usr) must be one nobody else can
# change, links followed; and the folder the way ends in, or the one in which the rest of it is
# to be made, may not be written by others even where it is sticky (another user could make
# the entry first). brevane-judge-way (JUDGE) judges it, by the uninstaller's rule.
function(ombrel_check_way_for_root judge written_prefix program_folder also_written)
  execute_process(COMMAND id -u OUTPUT_VARIABLE installer OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT installer STREQUAL "0")
    return()
  endif()
  if(NOT EXISTS "${judge}")
    message(FATAL_ERROR "Ombrel was not installed, and nothing was written: root installs only where no other user "
                        "can change the way to what it writes into, and the program that judges it, '${judge}', "
                        "is not built. Build the target ombrel_installable (scripts/install.sh builds it) and "
                        "install again.")
  endif()
  set(places "${written_prefix}")
  foreach(folder IN LISTS ARGN ITEMS bin etc lib share)
    list(APPEND places "${written_prefix}/${folder}")
  endforeach()
  if(IS_DIRECTORY "${program_folder}" AND NOT IS_SYMLINK "${program_folder}")
    ombrel_entries_below("${program_folder}" entries)
    list(APPEND places "${program_folder}")
    foreach(entry IN LISTS entries)
      if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
        list(APPEND places "${entry}")
      endif()
    endforeach()
  endif()
  list(APPEND places ${${also_written}})
  list(REMOVE_DUPLICATES places)
  execute_process(COMMAND "${judge}" ${places} RESULT_VARIABLE result OUTPUT_VARIABLE fault ERROR_VARIABLE error
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(result EQUAL 0)
    return()
  endif()
  if(fault STREQUAL "")
    set(fault "'${judge}' could not judge the way to it (${result}): ${error}")
  endif()
  message(FATAL_ERROR "Ombrel was not installed, and nothing was written: ${fault}. Root installs only where no "
                      "other user can change the way to what it writes into: that user could make a folder on it "
                      "a link while root installs, and root would write through it wherever it led. Install "
                      "without sudo, as a user who may write there, or as root into a prefix (and a staging "
                      "folder) that nobody else can change.")
endfunction()

if(DEFINED OMBREL_CHECKED_PREFIX)
  get_filename_component(layout_prefix "${OMBREL_CHECKED_PREFIX}" ABSOLUTE)
  set(program_folder "${layout_prefix}/${OMBREL_CHECKED_PROGRAM_FOLDER}")
  if("${OMBREL_CHECKED_DESTDIR}" STREQUAL "")
    ombrel_check_install_places("${layout_prefix}" "${program_folder}" ${OMBREL_CHECKED_FOLDERS})
  endif()
  get_filename_component(written_prefix "${OMBREL_CHECKED_DESTDIR}${layout_prefix}" ABSOLUTE)
  set(record_folder "${OMBREL_CHECKED_DESTDIR}${OMBREL_CHECKED_RECORD_FOLDER}")
  ombrel_check_way_for_root("${OMBREL_WAY_JUDGE}" "${written_prefix}" "${OMBREL_CHECKED_DESTDIR}${program_folder}"
                            record_folder ${OMBREL_CHECKED_FOLDERS})
endif()

# Where an install may write, judged on the target system before it writes anything: the
# install's own check (OmbrelInstall.cmake) includes it, and root, installing what another user
# staged (scripts/install-owners-stage.sh), runs it with -P on the folders it is to copy into:
#   cmake -DOMBREL_CHECKED_PREFIX=PREFIX -DOMBREL_CHECKED_PROGRAM_FOLDER=lib/Caskel/Ombrel
#         -DOMBREL_CHECKED_FOLDERS="FOLDER;..." -P InstallPlaceCheck.cmake
# (the folders relative to the prefix). It ends with a line that names what it refuses.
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
# (relative to it) or in the folder PROGRAM_FOLDER (absolute), and, run as root, a folder there
# or on the way to the prefix that another user may change.
function(ombrel_check_install_places layout_prefix program_folder)
  set(written_folders ${ARGN})
  get_filename_component(real_prefix "${layout_prefix}" REALPATH)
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
  # Run as root, the install writes only where no other user can change what it writes into:
  # in a prefix of a user's, or below a folder others may write, that user could make a folder
  # a link once the checks above have looked, and root would write through it wherever it
  # led. So every folder on the way to the prefix (as given and as it lies) and to the
  # folders it writes into must be root's and written by root alone, but for a sticky one
  # such as /tmp, whose entries only their owners may replace.
  execute_process(COMMAND id -u OUTPUT_VARIABLE installer OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(installer STREQUAL "0")
    set(judged "/")
    foreach(folder IN ITEMS "${layout_prefix}" "${real_prefix}")
      while(NOT folder STREQUAL "/" AND NOT folder STREQUAL "")
        if(EXISTS "${folder}" OR IS_SYMLINK "${folder}")
          list(APPEND judged "${folder}")
        endif()
        get_filename_component(folder "${folder}" DIRECTORY)
      endwhile()
    endforeach()
    foreach(folder IN LISTS written_folders ITEMS bin etc lib share)
      set(place "${layout_prefix}")
      string(REPLACE "/" ";" parts "${folder}")
      foreach(part IN LISTS parts)
        string(APPEND place "/${part}")
        if(IS_DIRECTORY "${place}")
          list(APPEND judged "${place}")
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES judged)
    # Where the prefix is not there yet, the install makes it in the nearest folder that is:
    # were that one others may write, sticky or not, another user could make it first.
    set(made_in "")
    foreach(folder IN ITEMS "${layout_prefix}" "${real_prefix}")
      while(NOT EXISTS "${folder}" AND NOT IS_SYMLINK "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
        if(EXISTS "${folder}")
          list(APPEND made_in "${folder}")
        endif()
      endwhile()
    endforeach()
    execute_process(COMMAND find ${judged} -maxdepth 0 ( ! -user 0 -printf "%p\tbelongs to the user %U\n" )
                            , ( -user 0 ! -type l -perm /022 ! -perm -1000
                                -printf "%p\tmay be written by others than root\n" )
                    OUTPUT_VARIABLE faults)
    if(made_in)
      execute_process(COMMAND find ${made_in} -maxdepth 0 -perm /022
                              -printf "%p\tmay be written by others than root\n"
                      OUTPUT_VARIABLE made_in_faults)
      string(APPEND faults "${made_in_faults}")
    endif()
    if(faults MATCHES "^([^\t]*)\t([^\n]*)")
      message(FATAL_ERROR "Ombrel was not installed, and nothing was written: '${CMAKE_MATCH_1}' "
                          "${CMAKE_MATCH_2}. Root installs only where no other user can change what it "
                          "writes into: that user could make a folder there a link while it installs, and "
                          "root would write through it. Install as that user (without sudo), or into a "
                          "prefix only root may change, such as /usr/local.")
    endif()
  endif()
endfunction()

if(DEFINED OMBREL_CHECKED_PREFIX)
  get_filename_component(layout_prefix "${OMBREL_CHECKED_PREFIX}" ABSOLUTE)
  ombrel_check_install_places("${layout_prefix}" "${layout_prefix}/${OMBREL_CHECKED_PROGRAM_FOLDER}"
                              ${OMBREL_CHECKED_FOLDERS})
endif()

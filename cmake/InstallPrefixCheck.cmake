# Run at install time (cmake --install) as its first step, before anything is written: a
# prefix whose name the install cannot carry whole into the installation record is refused,
# with a line that says which character and why. Installed into such a prefix, the files
# would lie where no record names them, and nothing could remove them:
# - ";" splits the install's lists of names (the manifest, the record's arguments), so the
#   record could not be written after every file was;
# - "\" is taken for "/" by CMake's file commands, which would install into another folder;
# - "[" and "]" keep CMake from splitting a list at all: the manifest would be one name;
# - a space (or other blank) at the end is dropped from --prefix by cmake --install, which
#   would install into a folder without it. CMake has dropped it before this step runs, so it
#   is looked for in cmake's own arguments.
# - bytes that are not UTF-8, which the record, UTF-8 throughout, would spell as another
#   folder (the record went to one named with replacement characters);
# - a "~" at its start, which CMake's file commands take for a home folder where the install
#   writes some of its folders, and for none where it copies files and where the record goes;
# - a prefix that is no whole path (below).
# A staging folder (DESTDIR) is passed to the record too and is judged alike; the blank at
# its end stays, as an environment variable's does.
function(ombrel_refuse_install_into what place)
  foreach(character ";" "\\" "[" "]")
    string(FIND "${place}" "${character}" found)
    if(found GREATER_EQUAL 0)
      message(FATAL_ERROR "Ombrel was not installed: ${what} '${place}' holds a '${character}', which the "
                          "install cannot carry into the installation record (CMake reads it as part of "
                          "its own syntax), so nothing could remove what it installed. Choose a folder "
                          "without '${character}'.")
    endif()
  endforeach()
  ombrel_is_utf8("${place}" utf8)
  if(NOT utf8)
    message(FATAL_ERROR "Ombrel was not installed: ${what} '${place}' is not UTF-8 throughout, and the "
                        "installation record, which is, would name another folder, so nothing could remove "
                        "what it installed. Choose a folder whose name is UTF-8.")
  endif()
  if(place MATCHES "^~")
    get_filename_component(here . ABSOLUTE)
    message(FATAL_ERROR "Ombrel was not installed: ${what} '${place}' starts with '~', which the install does "
                        "not take for a home folder everywhere: it would put its files and its record in "
                        "different folders. Give the folder's whole path, such as \"$ENV{HOME}/.local\", or "
                        "\"${here}/${place}\" for a folder of that name here.")
  endif()
endfunction()

# Whether the bytes are UTF-8: a lead byte followed by as many continuation bytes as it says,
# none spelling a character shorter than it may be, a surrogate or one past U+10FFFF.
function(ombrel_is_utf8 text variable)
  string(HEX "${text}" hex)
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(awaited 0)
  foreach(byte IN LISTS bytes)
    math(EXPR value "0x${byte}")
    if(awaited GREATER 0)
      if(value LESS lowest OR value GREATER highest)
        set(${variable} FALSE PARENT_SCOPE)
        return()
      endif()
      math(EXPR awaited "${awaited} - 1")
      set(lowest 128)
      set(highest 191)
    elseif(value LESS 128)
    elseif(value GREATER_EQUAL 194 AND value LESS_EQUAL 244)
      # C2-DF one more byte, E0-EF two, F0-F4 three; E0, ED, F0 and F4 bound the next one.
      set(lowest 128)
      set(highest 191)
      if(value LESS 224)
        set(awaited 1)
      elseif(value LESS 240)
        set(awaited 2)
      else()
        set(awaited 3)
      endif()
      if(value EQUAL 224)
        set(lowest 160)
      elseif(value EQUAL 237)
        set(highest 159)
      elseif(value EQUAL 240)
        set(lowest 144)
      elseif(value EQUAL 244)
        set(highest 143)
      endif()
    else()
      set(${variable} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  if(awaited GREATER 0)
    set(${variable} FALSE PARENT_SCOPE)
  else()
    set(${variable} TRUE PARENT_SCOPE)
  endif()
endfunction()

# cmake's own arguments as hexadecimal, one list item each.
function(ombrel_cmake_arguments variable)
  set(arguments "")
  if(EXISTS "/proc/self/cmdline")
    file(READ "/proc/self/cmdline" bytes HEX)
    string(REGEX MATCHALL ".." bytes "${bytes}")
    set(argument "")
    foreach(byte IN LISTS bytes)
      if(byte STREQUAL "00")
        list(APPEND arguments "x${argument}")
        set(argument "")
      else()
        string(APPEND argument "${byte}")
      endif()
    endforeach()
  endif()
  set(${variable} "${arguments}" PARENT_SCOPE)
endfunction()

ombrel_refuse_install_into("the prefix" "${CMAKE_INSTALL_PREFIX}")
# A prefix that is no whole path is taken below the folder cmake --install runs in, wherever that
# is: --prefix=-x, which reads as an option, installed into a folder "-x" there.
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_PREFIX}")
  get_filename_component(ombrel_meant "./${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  message(FATAL_ERROR "Ombrel was not installed: the prefix '${CMAKE_INSTALL_PREFIX}' is no whole path (it does not "
                      "start with '/'), and cmake --install would take it below the folder it runs in. Give the "
                      "folder's whole path, such as '${ombrel_meant}'.")
endif()
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  ombrel_refuse_install_into("the staging folder DESTDIR" "$ENV{DESTDIR}")
endif()
ombrel_cmake_arguments(ombrel_arguments)
string(HEX "--prefix" ombrel_prefix_option)
string(HEX "=" ombrel_equals)
# The prefix cmake --install takes: the last one given, as --prefix PREFIX or --prefix=PREFIX.
set(ombrel_given "")
set(ombrel_prefix_follows FALSE)
foreach(ombrel_argument IN LISTS ombrel_arguments)
  if(ombrel_prefix_follows)
    set(ombrel_given "${ombrel_argument}")
    set(ombrel_prefix_follows FALSE)
  elseif(ombrel_argument STREQUAL "x${ombrel_prefix_option}")
    set(ombrel_prefix_follows TRUE)
  elseif(ombrel_argument MATCHES "^x${ombrel_prefix_option}${ombrel_equals}")
    set(ombrel_given "${ombrel_argument}")
  endif()
endforeach()
if(NOT ombrel_given STREQUAL "")
  # A space, tab, line feed, vertical tab, form feed or carriage return at its end.
  if(ombrel_given MATCHES "(20|09|0a|0b|0c|0d)$")
    message(FATAL_ERROR "Ombrel was not installed: the prefix given to cmake --install ends with a blank "
                        "(a space or a tab), which cmake --install drops: it would install into "
                        "'${CMAKE_INSTALL_PREFIX}' instead of the folder asked for. Give the prefix without "
                        "it, or name a folder whose name does not end with one.")
  endif()
endif()

# The system takes no name of a file longer than 4095 bytes, and the install's names below the
# prefix take up to 100 bytes (a texture in the program folder's shared data, the longest,
# takes 75): in a longer prefix the install would stop halfway, and what it wrote so far would
# lie unrecorded.
get_filename_component(ombrel_written "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
string(LENGTH "${ombrel_written}" ombrel_length)
if(ombrel_length GREATER 3994)
  message(FATAL_ERROR "Ombrel was not installed: the folder it would install into, '${ombrel_written}', is "
                      "${ombrel_length} bytes long, and the install's names below it take up to 100 bytes more, "
                      "past the 4095 bytes the system takes for a name: it would stop halfway, and nothing could "
                      "remove what it wrote. Choose a prefix of at most 3994 bytes.")
endif()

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
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  ombrel_refuse_install_into("the staging folder DESTDIR" "$ENV{DESTDIR}")
endif()
ombrel_cmake_arguments(ombrel_arguments)
string(HEX "--prefix" ombrel_prefix_option)
list(FIND ombrel_arguments "x${ombrel_prefix_option}" ombrel_option)
if(ombrel_option GREATER_EQUAL 0)
  math(EXPR ombrel_option "${ombrel_option} + 1")
  list(LENGTH ombrel_arguments ombrel_count)
  if(ombrel_option LESS ombrel_count)
    list(GET ombrel_arguments ${ombrel_option} ombrel_given)
    # A space, tab, line feed, vertical tab, form feed or carriage return at its end.
    if(ombrel_given MATCHES "(20|09|0a|0b|0c|0d)$")
      message(FATAL_ERROR "Ombrel was not installed: the prefix given to cmake --install ends with a blank "
                          "(a space or a tab), which cmake --install drops: it would install into "
                          "'${CMAKE_INSTALL_PREFIX}' instead of the folder asked for. Give the prefix without "
                          "it, or name a folder whose name does not end with one.")
    endif()
  endif()
endif()

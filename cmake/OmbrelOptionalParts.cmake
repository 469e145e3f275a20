# ombrel_optional_part(RESULT SETTING PART FRAMEWORKS PACKAGE...)
#
# Whether a part of the build that needs frameworks the program itself does not (the tests,
# the benchmark programs) is built, as the cache entry SETTING asks: ON finds every PACKAGE
# and stops the configure with a message that names what is missing when one is not
# installed, OFF looks for none, AUTO builds the part where every PACKAGE is found and says
# which are missing otherwise. Sets RESULT to ON or OFF. PART and FRAMEWORKS name the part
# and its frameworks in those messages.
function(ombrel_optional_part result setting part frameworks)
  string(TOUPPER "${${setting}}" wanted)
  if(NOT wanted STREQUAL "AUTO" AND NOT ${setting})
    set(${result} OFF PARENT_SCOPE)
    return()
  endif()
  set(missing "")
  foreach(package IN LISTS ARGN)
    find_package(${package} QUIET)
    if(NOT ${package}_FOUND)
      list(APPEND missing ${package})
    endif()
  endforeach()
  if(NOT missing)
    set(${result} ON PARENT_SCOPE)
    return()
  endif()
  list(JOIN missing ", " missing)
  set(install_hint "scripts/install-deps.sh --tests installs ${frameworks}")
  if(wanted STREQUAL "AUTO")
    message(STATUS "Leaving out ${part}: ${missing} not found (${install_hint})")
    set(${result} OFF PARENT_SCOPE)
  else()
    message(FATAL_ERROR "${setting} is ${${setting}}, but ${part} need ${frameworks} and ${missing} is not "
                        "installed: ${install_hint}; -D${setting}=AUTO builds without ${part} where their "
                        "frameworks are missing, -D${setting}=OFF always.")
  endif()
endfunction()

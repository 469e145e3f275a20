# What stands where the install puts its shortcuts, judged before it writes anything: the
# install's own check (OmbrelInstall.cmake) includes it, with each place relative to the prefix
# and the text of the link the install puts there. Root installing what another user staged
# judges those places itself (brevane-install, scripts/install-owners-stage.sh), by the same
# rule and from the earlier install's record, never through a list of names of this language.
#
# A shortcut replaces only a link an earlier install of Ombrel made there: one that leads, as
# the link's own text says, into the program folder (the layout in it has changed between
# installs, so not always to the same place). Anything else is someone's own: a script of the
# user's, a link to another program, what an install of another layout put there. Replaced, it
# would be lost, and its uninstaller would then remove the install's link with "Uninstall
# Complete", so it is refused and named, and nothing is written.
function(ombrel_check_shortcut_places written_prefix program_folder)
  get_filename_component(own_folder "${written_prefix}/${program_folder}" ABSOLUTE)
  foreach(shortcut IN LISTS ARGN)
    string(REGEX REPLACE "=.*$" "" place "${shortcut}")
    string(REGEX REPLACE "^[^=]*=" "" text "${shortcut}")
    set(path "${written_prefix}/${place}")
    if(IS_SYMLINK "${path}")
      file(READ_SYMLINK "${path}" leads)
      get_filename_component(link_folder "${path}" DIRECTORY)
      # Read as the system reads a relative link, but without following any link on the way:
      # only the text says whose the link is.
      get_filename_component(led_to "${leads}" ABSOLUTE BASE_DIR "${link_folder}")
      string(FIND "${led_to}" "${own_folder}/" at)
      if(NOT IS_ABSOLUTE "${leads}" AND at EQUAL 0)
        continue()
      endif()
      message(FATAL_ERROR "Ombrel was not installed, and nothing was written: '${path}' is a link to '${leads}', "
                          "where the install puts its own link (to '${text}'): it is none an install of Ombrel "
                          "made, and the install's link would take its place. Move it elsewhere (or remove it, if "
                          "it is not yours), and install again.")
    elseif(EXISTS "${path}")
      set(what "a file")
      if(IS_DIRECTORY "${path}")
        set(what "a folder")
      endif()
      message(FATAL_ERROR "Ombrel was not installed, and nothing was written: '${path}' is ${what}, where the "
                          "install puts a link to its program, and the link would take its place. Move it "
                          "elsewhere (or remove it, if an install of another kind left it), and install again.")
    endif()
  endforeach()
endfunction()

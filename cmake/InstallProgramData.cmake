# Installs the program's own shared data, run at install time (cmake --install, or
# cmake -P for a check): from OMBREL_DATA_SOURCE (the source tree's data/) into
# ${CMAKE_INSTALL_PREFIX}/${OMBREL_DATA_DESTINATION}, staged under DESTDIR and listed in the
# install manifest as every installed file is. Only what the program reads is taken, by
# these patterns (relative to the data folder); anything else that lies in data/, such as
# a benchmark's inputs or a file left by hand, stays out of the installation and so out of
# what the uninstaller deletes.
set(ombrel_program_data
  "AboutBox/Credits.txt"
  "ColorFilm/*.f1s"
  "Textures/LICENSE.txt"
  "Textures/Frames/*.png"
  "Textures/Light Leaks/*.jpg"
  "Textures/Papers/*.jpg"
  "Textures/Stains/*.jpg")

foreach(pattern IN LISTS ombrel_program_data)
  file(GLOB files LIST_DIRECTORIES false "${OMBREL_DATA_SOURCE}/${pattern}")
  get_filename_component(folder "${pattern}" DIRECTORY)
  if(files)
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${OMBREL_DATA_DESTINATION}/${folder}" TYPE FILE FILES ${files})
  endif()
endforeach()

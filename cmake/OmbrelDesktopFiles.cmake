# What a desktop and a distribution look for beside the program: the launcher, the
# application icon in the hicolor theme's sizes, the AppStream description, the manual
# pages and the licences. Each is installed into the program folder and linked from where
# it is looked for, as every shortcut is (the uninstaller removes the program folder whole
# and a link only while it leads into it), or, in a package manager's install, where it is
# looked for itself.
set(ombrel_desktop_folder "${PROJECT_SOURCE_DIR}/resources/desktop")
set(ombrel_share "${CMAKE_INSTALL_DATAROOTDIR}")

# Installs FILE as NAME into the folder LOOKED_FOR, or into IN_PROGRAM_FOLDER of the
# program folder with the shortcut SHORTCUT leading to it from there.
function(ombrel_install_desktop_file shortcut file name in_program_folder looked_for)
  ombrel_install_destination(destination "${in_program_folder}" "${looked_for}")
  install(FILES "${file}" DESTINATION "${destination}" RENAME "${name}")
  ombrel_install_shortcut("${shortcut}" "${looked_for}/${name}" "${destination}/${name}")
endfunction()

ombrel_install_desktop_file("Launcher" "${ombrel_desktop_folder}/ombrel.desktop" ombrel.desktop ""
                            "${ombrel_share}/applications")

# The icons tools/MakeProductArt.cpp draws (there is no scalable drawing of it).
foreach(size 16 32 48 64 128 256)
  ombrel_install_desktop_file("Icon ${size}x${size}" "${PROJECT_SOURCE_DIR}/resources/product/icons/app_${size}.png"
                              ombrel.png "icons/${size}x${size}" "${ombrel_share}/icons/hicolor/${size}x${size}/apps")
endforeach()

set(ombrel_metainfo "com.caskel.Ombrel.metainfo.xml")
ombrel_install_desktop_file("AppStream" "${ombrel_desktop_folder}/${ombrel_metainfo}" "${ombrel_metainfo}" ""
                            "${ombrel_share}/metainfo")

# The program's manual page as a package manager's install ships it, written to OUTPUT
# from the page of the default install: that install has no uninstaller, so the page refers
# to none, and it puts the shared data and the manual into its own application-data folder.
# Each change is checked, so the page and this stay in step.
function(ombrel_write_package_manual_page source output)
  file(READ "${source}" page)
  set(changes
      "\\.SH SEE ALSO\n\\.BR brevane-uninstall \\(1\\)\n" ""
      "<prefix>/lib/Caskel/Ombrel/share/Caskel/" "<prefix>/${OMBREL_INSTALL_APPLICATION_DATA}/Caskel/"
      "<prefix>/share/Brevane/" "<prefix>/${OMBREL_INSTALL_APPLICATION_DATA}/Brevane/")
  while(changes)
    list(POP_FRONT changes from to)
    string(REGEX REPLACE "${from}" "${to}" changed "${page}")
    if(changed STREQUAL page)
      message(FATAL_ERROR "${source} no longer has \"${from}\", which a package's page changes: "
                          "change cmake/OmbrelDesktopFiles.cmake with it")
    endif()
    set(page "${changed}")
  endwhile()
  # Written only when it changed, so a new configure installs nothing anew.
  set(written "")
  if(EXISTS "${output}")
    file(READ "${output}" written)
  endif()
  if(NOT written STREQUAL page)
    file(WRITE "${output}" "${page}")
  endif()
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
endfunction()

set(ombrel_manual_pages "${PROJECT_SOURCE_DIR}/resources/man/ombrel.1")
if(OMBREL_INSTALL_UNINSTALLER)
  list(APPEND ombrel_manual_pages "${PROJECT_SOURCE_DIR}/resources/man/brevane-uninstall.1")
else()
  set(ombrel_manual_pages "${PROJECT_BINARY_DIR}/man/ombrel.1")
  ombrel_write_package_manual_page("${PROJECT_SOURCE_DIR}/resources/man/ombrel.1" "${ombrel_manual_pages}")
endif()
foreach(page IN LISTS ombrel_manual_pages)
  get_filename_component(name "${page}" NAME)
  get_filename_component(command "${page}" NAME_WE)
  ombrel_install_desktop_file("Manual page ${command}" "${page}" "${name}" man "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()

set(ombrel_licences "${ombrel_share}/doc/ombrel")
ombrel_install_destination(ombrel_licence_folder doc "${ombrel_licences}")
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES"
        DESTINATION "${ombrel_licence_folder}")
ombrel_install_shortcut("Licences" "${ombrel_licences}" "${ombrel_licence_folder}")

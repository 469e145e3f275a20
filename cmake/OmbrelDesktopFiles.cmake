# What a desktop and a distribution look for beside the program: the launcher, the
# application icon in the hicolor theme's sizes, the AppStream description, the manual
# pages and the licences. Each is installed into the program folder and linked from where
# it is looked for, as every shortcut is: the uninstaller removes the program folder whole
# and a link only while it leads into it.
set(ombrel_desktop_folder "${PROJECT_SOURCE_DIR}/resources/desktop")
set(ombrel_program "${OMBREL_INSTALL_PROGRAM_FOLDER}")
set(ombrel_share "${CMAKE_INSTALL_DATAROOTDIR}")

install(FILES "${ombrel_desktop_folder}/ombrel.desktop" DESTINATION "${ombrel_program}")
ombrel_install_shortcut("Launcher" "${ombrel_share}/applications/ombrel.desktop" "${ombrel_program}/ombrel.desktop")

# The icons tools/MakeProductArt.cpp draws (there is no scalable drawing of it).
foreach(size 16 32 48 64 128 256)
  install(FILES "${PROJECT_SOURCE_DIR}/resources/product/icons/app_${size}.png"
          DESTINATION "${ombrel_program}/icons/${size}x${size}" RENAME ombrel.png)
  ombrel_install_shortcut("Icon ${size}x${size}" "${ombrel_share}/icons/hicolor/${size}x${size}/apps/ombrel.png"
                          "${ombrel_program}/icons/${size}x${size}/ombrel.png")
endforeach()

set(ombrel_metainfo "com.caskel.Ombrel.metainfo.xml")
install(FILES "${ombrel_desktop_folder}/${ombrel_metainfo}" DESTINATION "${ombrel_program}")
ombrel_install_shortcut("AppStream" "${ombrel_share}/metainfo/${ombrel_metainfo}" "${ombrel_program}/${ombrel_metainfo}")

set(ombrel_manual_pages ombrel)
if(OMBREL_INSTALL_UNINSTALLER)
  list(APPEND ombrel_manual_pages brevane-uninstall)
endif()
foreach(page IN LISTS ombrel_manual_pages)
  install(FILES "${PROJECT_SOURCE_DIR}/resources/man/${page}.1" DESTINATION "${ombrel_program}/man")
  ombrel_install_shortcut("Manual page ${page}" "${CMAKE_INSTALL_MANDIR}/man1/${page}.1" "${ombrel_program}/man/${page}.1")
endforeach()

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES"
        DESTINATION "${ombrel_program}/doc")
ombrel_install_shortcut("Licences" "${ombrel_share}/doc/ombrel" "${ombrel_program}/doc")

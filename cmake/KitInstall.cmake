# kit_install_desktop(program): what a desktop needs to list a window program: its desktop
# entry, AppStream metainfo, manual page, and icons in the hicolor theme (PROGRAM/icons holds
# PROGRAM.svg and PROGRAM-SIZE.png).
function(kit_install_desktop program)
    set(dir ${CMAKE_CURRENT_SOURCE_DIR})
    install(FILES ${dir}/${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${dir}/${program}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
            RENAME org.example.${program}.metainfo.xml)
    install(FILES ${dir}/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    foreach(size 16 32 48 64 128)
        install(FILES ${dir}/icons/${program}-${size}.png RENAME ${program}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    install(FILES ${dir}/icons/${program}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endfunction()

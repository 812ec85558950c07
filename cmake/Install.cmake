# `cmake --install`: the programs as orvinax and orvinax-d3d8, the generated
# data set under share/orvinax (where the program's folder finder looks), the
# desktop entry, the icons, the manual pages and the DejaVu licence. Tools,
# tests and benchmarks are not installed.
include(GNUInstallDirs)

set(game_folder ${CMAKE_BINARY_DIR}/game)
set(game_packaging ${PROJECT_SOURCE_DIR}/gamedata/packaging)

install(PROGRAMS $<TARGET_FILE:game_d3d9> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME orvinax)
if(TARGET game_d3d8)
  install(PROGRAMS $<TARGET_FILE:game_d3d8> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME orvinax-d3d8)
endif()

install(DIRECTORY ${game_folder}/data ${game_folder}/html DESTINATION ${CMAKE_INSTALL_DATADIR}/orvinax)
install(FILES ${game_folder}/repertoire.ini DESTINATION ${CMAKE_INSTALL_DATADIR}/orvinax)

install(FILES ${game_packaging}/orvinax.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 48 256)
  install(FILES ${game_folder}/icons/orvinax-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orvinax.png)
endforeach()
install(FILES ${game_packaging}/orvinax.6 ${game_packaging}/orvinax-d3d8.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${GAME_DEJAVU_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright-DejaVu)

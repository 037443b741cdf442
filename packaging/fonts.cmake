# The fonts of every language, cut to the glyphs the catalogs and the game
# use (tools/i18n/make_fonts.py), with their licences: they ship in
# share/plonkaroo/fonts. A character of a catalog that no font of its
# language has stops the build here. Debian's python has fontTools.
find_program(PLONK_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(PLONK_FONT_PYTHON)
  execute_process(COMMAND ${PLONK_FONT_PYTHON} -c "import fontTools"
                  RESULT_VARIABLE _no_fonttools OUTPUT_QUIET ERROR_QUIET)
endif()
if(PLONK_FONT_PYTHON AND NOT _no_fonttools)
  file(GLOB _catalogs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/locale/*.po)
  set(_fonts_dir ${CMAKE_BINARY_DIR}/fonts)
  set(_fonts_stamp ${_fonts_dir}/.made)
  add_custom_command(OUTPUT ${_fonts_stamp}
    COMMAND ${PLONK_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/tools/i18n/make_fonts.py --out ${_fonts_dir}
    COMMAND ${CMAKE_COMMAND} -E touch ${_fonts_stamp}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/i18n/make_fonts.py ${CMAKE_SOURCE_DIR}/assets/locale/languages.json
            ${CMAKE_SOURCE_DIR}/assets/locale/plonkaroo.pot ${_catalogs}
    COMMENT "Cutting the fonts to the glyphs of the catalogs"
    VERBATIM)
  add_custom_target(plonk_fonts ALL DEPENDS ${_fonts_stamp})
  install(DIRECTORY ${_fonts_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/plonkaroo/fonts
          PATTERN ".made" EXCLUDE)
else()
  message(WARNING "python3 with fontTools (python3-fonttools) is missing: the fonts are not cut "
                  "and the installed game draws with the system's Noto fonts")
endif()

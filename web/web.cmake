# The browser build (emcmake): the game only, linked against the libraries
# scripts/web.sh builds from Debian's sources into its cache. The page
# (web/index.html) and its loader script sit beside the game's .js, .wasm and
# .data files in the build folder.
set(PLONK_WEB_DIR ${CMAKE_SOURCE_DIR}/web)

# Debian's emscripten ships libc++ 13, whose coroutines live in
# std::experimental: web/include maps them into std.
include_directories(BEFORE SYSTEM ${PLONK_WEB_DIR}/include)
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# SDL2's audio calls these JavaScript helpers; the setting's '$' names do not
# survive CMake and Ninja, so they go in a response file.
set(_rsp ${CMAKE_BINARY_DIR}/web-link.rsp)
file(WRITE ${_rsp} "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[$autoResumeAudioContext,$dynCall]\n")

# Fonts are preloaded where the desktop finds them. scripts/web.sh packs the
# assets and the fonts smaller first (web/pack_assets.py) and points these
# at what it packed; by default the tree's own are preloaded.
set(PLONK_WEB_FONT_DIR /usr/share/fonts/truetype/dejavu)
set(PLONK_WEB_ASSETS ${CMAKE_SOURCE_DIR}/assets CACHE PATH "the assets folder the page preloads")
set(PLONK_WEB_FONTS ${PLONK_WEB_FONT_DIR} CACHE PATH "the folder of the fonts the page preloads")
# Code made for size: the download is what a player waits for.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG")
add_link_options(
  @${_rsp}
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sENVIRONMENT=web -sEXIT_RUNTIME=1
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=[FS,callMain]
  "SHELL:--pre-js ${PLONK_WEB_DIR}/pre.js"
  "SHELL:--preload-file ${PLONK_WEB_ASSETS}@/assets"
  "SHELL:--preload-file ${PLONK_WEB_FONTS}/DejaVuSans.ttf@${PLONK_WEB_FONT_DIR}/DejaVuSans.ttf"
  "SHELL:--preload-file ${PLONK_WEB_FONTS}/DejaVuSans-Bold.ttf@${PLONK_WEB_FONT_DIR}/DejaVuSans-Bold.ttf"
  $<$<CONFIG:Release>:-Oz>)
add_compile_options(-Wno-unknown-warning-option)  # the GCC-only -Wshadow=local

# Once app/ has made the game's target: relink when the page's pieces change.
function(_plonk_web_finish)
  # The preloaded files too: a changed asset or font packs the data anew.
  file(GLOB_RECURSE _preloaded CONFIGURE_DEPENDS ${PLONK_WEB_ASSETS}/*)
  set_property(TARGET plonkaroo APPEND PROPERTY LINK_DEPENDS
    ${PLONK_WEB_DIR}/pre.js ${CMAKE_BINARY_DIR}/web-link.rsp ${_preloaded}
    ${PLONK_WEB_FONTS}/DejaVuSans.ttf ${PLONK_WEB_FONTS}/DejaVuSans-Bold.ttf)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _plonk_web_finish)

# The browser program: jetwash.js + jetwash.wasm, the packed content (jetwash.data with its
# loader jetwash-data.js) and the page, all in the build folder, ready to serve as it is.
#
# Content comes from a native build's generators (JW_WEB_CONTENT, normally build/assets):
# the same files the desktop loads, with the sounds as OGG and the Chinese faces cut down
# to the glyphs the game's texts use.
set(JW_WEB_CONTENT "" CACHE PATH "A native build's generated assets folder (build/assets)")
if(NOT JW_WEB_CONTENT OR NOT EXISTS ${JW_WEB_CONTENT}/Scenes/Main.scene.json)
  message(FATAL_ERROR "JW_WEB_CONTENT='${JW_WEB_CONTENT}' holds no game content; scripts/web builds it")
endif()
set(JW_WEB_FONT_DIR /usr/share/fonts/opentype/noto CACHE PATH "Noto Sans CJK (fonts-noto-cjk)")
find_program(JW_SOX sox REQUIRED)
find_program(JW_HOST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

set(web_out ${CMAKE_BINARY_DIR})
set(web_src ${CMAKE_SOURCE_DIR}/web)

# Sounds: one OGG per WAV (Vorbis, about a tenth of the size).
file(GLOB jw_web_wavs CONFIGURE_DEPENDS ${JW_WEB_CONTENT}/Audios/*.wav)
set(web_audio ${CMAKE_BINARY_DIR}/web-content/Audios)
set(web_oggs)
foreach(wav ${jw_web_wavs})
  get_filename_component(clip ${wav} NAME_WE)
  add_custom_command(OUTPUT ${web_audio}/${clip}.ogg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${web_audio}
    COMMAND ${JW_SOX} ${wav} -C 3 ${web_audio}/${clip}.ogg
    DEPENDS ${wav}
    COMMENT "Encoding ${clip}.ogg"
    VERBATIM)
  list(APPEND web_oggs ${web_audio}/${clip}.ogg)
endforeach()

# Fonts: every character of the game's texts (hand-written content, generated content and
# the texts in code), regenerated whenever one of those files changes.
file(GLOB_RECURSE jw_web_text_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/assets/*.json ${JW_WEB_CONTENT}/*.json
  ${CMAKE_SOURCE_DIR}/game/*.cpp ${CMAKE_SOURCE_DIR}/game/*.h
  ${CMAKE_SOURCE_DIR}/app/*.cpp ${CMAKE_SOURCE_DIR}/engine/ui/*.cpp ${web_src}/*.html)
set(web_fonts ${CMAKE_BINARY_DIR}/web-content/Fonts)
set(web_font_outputs ${web_fonts}/NotoSansSC-Regular.otf ${web_fonts}/NotoSansSC-Bold.otf)
add_custom_command(OUTPUT ${web_font_outputs} ${web_fonts}/characters.txt
  COMMAND ${JW_HOST_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/web/subset-fonts.py
          --fonts ${JW_WEB_FONT_DIR} --out ${web_fonts} ${jw_web_text_sources}
  DEPENDS ${jw_web_text_sources} ${CMAKE_SOURCE_DIR}/cmake/web/subset-fonts.py
  COMMENT "Cutting the Chinese faces down to the game's characters"
  VERBATIM)

file(GLOB_RECURSE jw_web_content CONFIGURE_DEPENDS ${JW_WEB_CONTENT}/*)
add_custom_command(OUTPUT ${web_out}/jetwash.data ${web_out}/jetwash-data.js
  COMMAND ${JW_HOST_PYTHON} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${web_out}/jetwash.data
          --preload ${JW_WEB_CONTENT}@/assets ${web_audio}@/assets/Audios ${web_fonts}@/assets/Fonts
          --exclude *.wav *.md */characters.txt
          --js-output=${web_out}/jetwash-data.js --no-node
  DEPENDS ${jw_web_content} ${web_oggs} ${web_font_outputs}
  COMMENT "Packing the content"
  VERBATIM)
add_custom_target(jw_web_content DEPENDS ${web_out}/jetwash.data ${web_out}/jetwash-data.js)

# The page and its script, copied beside the program.
set(web_page)
foreach(file index.html shell.js)
  add_custom_command(OUTPUT ${web_out}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${web_src}/${file} ${web_out}/${file}
    DEPENDS ${web_src}/${file}
    VERBATIM)
  list(APPEND web_page ${web_out}/${file})
endforeach()
add_custom_target(jw_web_page DEPENDS ${web_page})

add_executable(jetwash WebMain.cpp)
target_link_libraries(jetwash PRIVATE jw_app jw_warnings)
set_target_properties(jetwash PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${web_out} SUFFIX .js)
add_dependencies(jetwash jw_web_content jw_web_page)
target_link_options(jetwash PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  # The page starts the program on the first tap, which also unlocks sound.
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sENVIRONMENT=web
  "-sEXPORTED_FUNCTIONS=['_main','_jw_page_state','_jw_page_find']"
  "-sEXPORTED_RUNTIME_METHODS=['callMain','ccall','FS','addRunDependency','removeRunDependency']"
  # SDL's audio needs two JavaScript helpers in the output (named in a file: their names
  # start with '$', which the build tools would take for a variable).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library-functions.json)

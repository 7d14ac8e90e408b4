# The browser build's libraries under the same target names the desktop build gets from
# pkg-config, so every module's CMakeLists stays as it is. The static libraries come from
# JW_WEB_PREFIX (scripts/web builds it from Debian source packages); glm and nlohmann-json
# are header-only and taken from the host's Debian packages through a folder of their own,
# so the host's C headers never mix with emscripten's.
set(JW_WEB_PREFIX "" CACHE PATH "Prefix with the libraries built for the browser (scripts/web)")
if(NOT JW_WEB_PREFIX OR NOT EXISTS ${JW_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "JW_WEB_PREFIX='${JW_WEB_PREFIX}' holds no browser libraries; build with scripts/web")
endif()

set(jw_web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${jw_web_headers})
foreach(dir glm nlohmann)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing; scripts/setup installs it")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${jw_web_headers}/${dir} SYMBOLIC)
endforeach()

function(jw_web_library target)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;OPTIONS;LINK" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${L_LIBS})
    list(APPEND libs ${JW_WEB_PREFIX}/lib/lib${lib}.a)
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}"
    INTERFACE_COMPILE_OPTIONS "${L_OPTIONS}"
    INTERFACE_LINK_LIBRARIES "${libs};${L_LINK}")
endfunction()

set(sdl_inc ${JW_WEB_PREFIX}/include/SDL2)
jw_web_library(PkgConfig::SDL2 LIBS SDL2 INCLUDES ${sdl_inc})
jw_web_library(PkgConfig::SDL2_MIXER LIBS SDL2_mixer INCLUDES ${sdl_inc} LINK PkgConfig::SDL2)
jw_web_library(PkgConfig::SDL2_TTF LIBS SDL2_ttf freetype INCLUDES ${sdl_inc} LINK PkgConfig::SDL2)
jw_web_library(PkgConfig::SDL2_IMAGE LIBS SDL2_image INCLUDES ${sdl_inc} LINK PkgConfig::SDL2)
# Bullet's headers include each other from its own root.
jw_web_library(PkgConfig::BULLET LIBS BulletCollision LinearMath INCLUDES ${JW_WEB_PREFIX}/include/bullet)
jw_web_library(PkgConfig::SQLITE3 LIBS sqlite3 INCLUDES ${JW_WEB_PREFIX}/include)
# WebGL 2 comes with the linker's GL library; there is no loader to link.
jw_web_library(PkgConfig::EPOXY)
jw_web_library(glm::glm INCLUDES ${jw_web_headers})
jw_web_library(nlohmann_json::nlohmann_json INCLUDES ${jw_web_headers})

# One exception model for our code and the libraries' C++ (Bullet): emscripten's
# JavaScript-based one, the only one its prebuilt C++ library is built for here.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# SDL2 from the prefix, never emscripten's built-in SDL 1 (whose headers would come first).
add_compile_options(-sUSE_SDL=0)
add_link_options(-sUSE_SDL=0)
# Emscripten's libc++ keeps the coroutine types in std::experimental (engine/core/Coroutine.h);
# its clang accepts them and warns that a later release will not.
add_compile_options(-Wno-deprecated-experimental-coroutine)

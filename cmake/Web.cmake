# The WebAssembly build (emcmake, the `web` preset): the same sources as the native game, with the
# libraries Debian ships only for the host rebuilt for the browser by scripts/install-web-deps.sh.
# Defines the same targets and variables the native find_package calls do, so nothing below differs.

# The same default folder as scripts/install-web-deps.sh.
if(DEFINED ENV{HALLPASS_WEB_DEPS})
  set(web_deps_default "$ENV{HALLPASS_WEB_DEPS}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(web_deps_default "$ENV{XDG_CACHE_HOME}/hallpass-web")
else()
  set(web_deps_default "$ENV{HOME}/.cache/hallpass-web")
endif()
set(HALLPASS_WEB_DEPS "${web_deps_default}" CACHE PATH "Folder scripts/install-web-deps.sh built into")
set(HALLPASS_RECAST_SOURCE "${CMAKE_SOURCE_DIR}/../shared/third_party/recastnavigation" CACHE PATH
  "An unmodified Recast/Detour source tree (the snapshot Debian packages)")
set(web_prefix "${HALLPASS_WEB_DEPS}/prefix")
if(NOT EXISTS "${web_prefix}/lib/libSDL2.a" OR NOT EXISTS "${web_prefix}/lib/libBulletCollision.a")
  message(FATAL_ERROR "the web libraries are not built in ${HALLPASS_WEB_DEPS}: run scripts/install-web-deps.sh")
endif()
if(NOT EXISTS "${HALLPASS_RECAST_SOURCE}/Recast/Source/Recast.cpp")
  message(FATAL_ERROR "no Recast/Detour sources in ${HALLPASS_RECAST_SOURCE} (set HALLPASS_RECAST_SOURCE)")
endif()

# Header-only libraries come from Debian's host packages. Only their own folders are put on the
# include path: /usr/include itself would shadow Emscripten's C library.
set(host_include "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${host_include}")
foreach(dir glm nlohmann stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${host_include}/${dir}" SYMBOLIC)
endforeach()

add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${web_prefix}/lib/libSDL2.a"
  INTERFACE_INCLUDE_DIRECTORIES "${web_prefix}/include/SDL2")
add_library(glm::glm INTERFACE IMPORTED)
set_target_properties(glm::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${host_include}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${host_include}")
# Debian builds stb's code into a library; here it is compiled from its headers once.
add_library(hallpass_web_stb STATIC "${CMAKE_SOURCE_DIR}/src/platform/web/StbImplementation.cpp")
target_include_directories(hallpass_web_stb SYSTEM PUBLIC "${host_include}" "${host_include}/stb")
add_library(PkgConfig::STB ALIAS hallpass_web_stb)
# The browser's GL is WebGL 2 (OpenGL ES 3.0), called directly; this stands in for libepoxy's header.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
set_target_properties(PkgConfig::EPOXY PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_SOURCE_DIR}/src/platform/web/include")

set(BULLET_INCLUDE_DIRS "${web_prefix}/include/bullet")
set(BULLET_COLLISION_LIBRARY "${web_prefix}/lib/libBulletCollision.a")
set(BULLET_MATH_LIBRARY "${web_prefix}/lib/libLinearMath.a")

file(GLOB recast_sources "${HALLPASS_RECAST_SOURCE}/Recast/Source/*.cpp" "${HALLPASS_RECAST_SOURCE}/Detour/Source/*.cpp"
  "${HALLPASS_RECAST_SOURCE}/DetourCrowd/Source/*.cpp")
add_library(hallpass_web_recast STATIC ${recast_sources})
target_include_directories(hallpass_web_recast PUBLIC "${HALLPASS_RECAST_SOURCE}/Recast/Include"
  "${HALLPASS_RECAST_SOURCE}/Detour/Include" "${HALLPASS_RECAST_SOURCE}/DetourCrowd/Include")
target_compile_options(hallpass_web_recast PRIVATE -w)
set(RECAST_INCLUDE_DIR "${HALLPASS_RECAST_SOURCE}/Recast/Include;${HALLPASS_RECAST_SOURCE}/Detour/Include;${HALLPASS_RECAST_SOURCE}/DetourCrowd/Include")
set(RECAST_LIBRARY hallpass_web_recast)
set(DETOUR_LIBRARY "")
set(DETOUR_CROWD_LIBRARY "")

# Coroutines lower their symmetric transfer to tail calls. libc++ 13 has them only as experimental,
# which its clang warns of on every co_await.
add_compile_options(-mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call)

# The page reads the content from the preloaded file system and keeps the save in IndexedDB.
set(HALLPASS_CONTENT_DIR "/content" CACHE PATH "Content folder of the built game" FORCE)

set(HALLPASS_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
if(NOT EXISTS "${HALLPASS_WEB_FONT}")
  message(FATAL_ERROR "${HALLPASS_WEB_FONT} is missing: run scripts/install-deps.sh (fonts-dejavu-core)")
endif()

function(hallpass_web_executable target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # An inline list of `$` names is mangled by CMake's quoting; a file is not.
  set(funcs "${CMAKE_BINARY_DIR}/web-library-funcs.json")
  file(WRITE "${funcs}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
    -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=1
    "-sEXPORTED_RUNTIME_METHODS=[\"callMain\",\"FS\"]"
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${funcs}"
    "--preload-file=${CMAKE_SOURCE_DIR}/content@/content"
    # The UI's font, from Debian's fonts-dejavu-core, where the native game finds it.
    "--preload-file=${HALLPASS_WEB_FONT}@${HALLPASS_WEB_FONT}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${funcs}")
  # Debian's emcc cannot write .html (its minifier is broken): the page is our own.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/index.html" "$<TARGET_FILE_DIR:${target}>/index.html")
endfunction()

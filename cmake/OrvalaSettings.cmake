# One INTERFACE target that carries the language standard, warnings, Qt
# defines and sanitizer flags for every target of the project.
find_program(ORVALA_CCACHE ccache)
if(ORVALA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ORVALA_CCACHE})
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_library(orvala_settings INTERFACE)
target_compile_features(orvala_settings INTERFACE cxx_std_20)
# One include root for the whole tree: every header is named by its path from
# the repository root ("core/session/tcpstate.h", "ui/shell/widgets/pagedlist.h").
target_include_directories(orvala_settings INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(orvala_settings INTERFACE -Wall -Wextra -Wpedantic)
if(ORVALA_WERROR)
    target_compile_options(orvala_settings INTERFACE -Werror)
endif()
target_compile_definitions(orvala_settings INTERFACE
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS
)

if(ORVALA_SANITIZE STREQUAL "address")
    set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(ORVALA_SANITIZE STREQUAL "thread")
    set(_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT ORVALA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ORVALA_SANITIZE must be empty, address or thread")
endif()
if(_san)
    target_compile_options(orvala_settings INTERFACE ${_san})
    target_link_options(orvala_settings INTERFACE ${_san})
endif()

# The one version of the three programs and of the packages: the project's
# version, plus the git description of the sources when there is one
# ("0.1.0+g1a2b3c4", "0.1.0+g1a2b3c4.dirty"); a tree without git history
# gets the project's version alone. Written to core/version.h under the
# build folder; the targets that report it link orvala_version (privately,
# so that the others keep their flags).
set(ORVALA_VERSION ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(
        COMMAND ${GIT_EXECUTABLE} describe --always --dirty --abbrev=7 --exclude "*"
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE _describe
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET
        RESULT_VARIABLE _describeResult)
    if(_describeResult EQUAL 0 AND _describe)
        string(REPLACE "-" "." _describe "${_describe}")
        set(ORVALA_VERSION "${PROJECT_VERSION}+g${_describe}")
    endif()
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/version.h.in ${PROJECT_BINARY_DIR}/generated/core/version.h @ONLY)
add_library(orvala_version INTERFACE)
target_include_directories(orvala_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
message(STATUS "Orvala ERP ${ORVALA_VERSION}")

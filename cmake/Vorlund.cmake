# Shared build settings and the helpers that define modules, tests and benchmarks.

add_library(vorlund_options INTERFACE)
target_compile_options(vorlund_options INTERFACE
    -Wall -Wextra -Wpedantic -Wno-unused-parameter
    $<$<CONFIG:Debug>:-g>)
target_include_directories(vorlund_options INTERFACE ${PROJECT_SOURCE_DIR})

if(VORLUND_SANITIZE)
    target_compile_options(vorlund_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(vorlund_options INTERFACE -fsanitize=address,undefined)
endif()

# The fuzz tree instruments every module for libFuzzer's coverage.
if(VORLUND_FUZZ)
    target_compile_options(vorlund_options INTERFACE -fsanitize=fuzzer-no-link)
    target_link_options(vorlund_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# vorlund_module(<name> <folder> [DEPENDS <targets>...])
# A static library vorlund_<name> of every .cpp directly inside <folder>.
# Programs and tests link modules whole, so that classes which register
# themselves at start-up are never dropped by the linker.
function(vorlund_module name folder)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    add_library(vorlund_${name} STATIC ${sources})
    target_link_libraries(vorlund_${name} PUBLIC vorlund_options ${ARG_DEPENDS})
endfunction()

# vorlund_link_whole(<target> <modules>...)
# A module that another listed module depends on also arrives as a plain link item; the
# override makes every appearance of a listed module whole.
function(vorlund_link_whole target)
    foreach(module IN LISTS ARGN)
        target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${module}>")
        set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${module} WHOLE_ARCHIVE)
    endforeach()
endfunction()

# vorlund_program(<name> SOURCES <files>... MODULES <modules>...)
function(vorlund_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;MODULES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE vorlund_options vorlund_platform_entry)
    vorlund_link_whole(${name} ${ARG_MODULES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

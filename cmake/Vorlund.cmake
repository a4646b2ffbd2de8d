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

if(VORLUND_SANITIZE_THREADS)
    target_compile_options(vorlund_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(vorlund_options INTERFACE -fsanitize=thread)
endif()

# The fuzz tree instruments every module for libFuzzer's coverage.
if(VORLUND_FUZZ)
    target_compile_options(vorlund_options INTERFACE -fsanitize=fuzzer-no-link)
    target_link_options(vorlund_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# vorlund_module(<folder> [DEPENDS <targets>...])
# Makes <folder> a module: the static library vorlund_<name> of every .cpp directly
# inside it (an empty one while there is none), linked to the targets it depends on. A
# sub-folder is a module of its own.
# The name is the folder's path without its first folder when it has more than one
# (framework/core: vorlund_core, framework/graphics/directx: vorlund_graphics_directx,
# product/bi: vorlund_bi), with "_" for "/". Programs and tests link modules
# whole, so that classes which register themselves at start-up are never dropped by
# the linker. Each module gets a test program of tests/<folder>/*.cpp and a benchmark
# program of bench/<folder>/*.cpp (vorlund_mirror_modules).
function(vorlund_module folder)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    string(FIND "${folder}" "/" slash)
    if(slash GREATER -1)
        math(EXPR slash "${slash} + 1")
        string(SUBSTRING "${folder}" ${slash} -1 name)
    else()
        set(name "${folder}")
    endif()
    string(REPLACE "/" "_" name "${name}")
    if(TARGET vorlund_${name})
        message(FATAL_ERROR "vorlund_module(${folder}): vorlund_${name} exists already")
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        # A module whose folder holds no code yet is an empty library all the same, so
        # that what depends on it links; the glob sees the folder's first file.
        set(sources ${PROJECT_BINARY_DIR}/empty-modules/vorlund_${name}.cpp)
        file(CONFIGURE OUTPUT ${sources} CONTENT "// ${folder}/ holds no code yet.\n")
    endif()
    add_library(vorlund_${name} STATIC ${sources})
    target_link_libraries(vorlund_${name} PUBLIC vorlund_options ${ARG_DEPENDS})

    # The modules its programs link whole: itself, then every module it depends on,
    # directly or not, each after every module that depends on it (a module shared by
    # two dependencies keeps its last place, so that the linker meets it only once).
    set(linked vorlund_${name})
    foreach(dependency IN LISTS ARG_DEPENDS)
        get_property(closure GLOBAL PROPERTY VORLUND_MODULE_LINKED_${dependency})
        list(APPEND linked ${closure})
    endforeach()
    list(REVERSE linked)
    list(REMOVE_DUPLICATES linked)
    list(REVERSE linked)
    set_property(GLOBAL PROPERTY VORLUND_MODULE_LINKED_vorlund_${name} ${linked})
    set_property(GLOBAL PROPERTY VORLUND_MODULE_FOLDER_vorlund_${name} ${folder})
    set_property(GLOBAL APPEND PROPERTY VORLUND_MODULES vorlund_${name})
endfunction()

# vorlund_mirror_modules(<command>)
# Calls <command>(<name> <folder> MODULES <modules>...) for every module in the order
# they were made, with the modules its programs link whole: how tests/ and bench/ make
# the program that mirrors each module's folder.
function(vorlund_mirror_modules command)
    get_property(modules GLOBAL PROPERTY VORLUND_MODULES)
    foreach(module IN LISTS modules)
        get_property(folder GLOBAL PROPERTY VORLUND_MODULE_FOLDER_${module})
        get_property(linked GLOBAL PROPERTY VORLUND_MODULE_LINKED_${module})
        string(REGEX REPLACE "^vorlund_" "" name "${module}")
        cmake_language(CALL ${command} ${name} ${folder} MODULES ${linked})
    endforeach()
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

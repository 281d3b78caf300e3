# Shared build settings and helpers for every folder of the suite.

add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wno-missing-field-initializers)
if(VELMORA_WERROR)
  target_compile_options(velmora_warnings INTERFACE -Werror)
endif()
# GCC 12 reports overlapping copies inside std::string's own operator+ at
# -O2 and above (a known false positive of its -Wrestrict).
target_compile_options(velmora_warnings INTERFACE $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-restrict>)

# Inline functions bind inside the object that holds them: fewer exported
# symbols and relocations for the dynamic loader at every start. Their
# static variables stay one per process (the compiler keeps them unique).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>)

option(VELMORA_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(VELMORA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# velmora_library(NAME [SHARED | PLATFORM] SOURCES ... [PUBLIC_INCLUDE dir] [LIBS ...])
# SHARED: a shared library that calls its own functions directly, not
# through the dynamic loader's symbol lookup (-Bsymbolic-functions): fewer
# relocations to resolve at each start, and calls the compiler may inline.
# Sound because no function or data object of the suite is defined in two
# of the objects a program maps (tests/linkage checks it; the common units
# are a library of their own); a test that links a unit directly and
# through a library gets a second copy of pure code only.
# PLATFORM: a layer of the platform. Its code goes into the one shared
# platform library (velmora_platform_library below), and NAME stands for
# that library with this layer's headers and dependencies. Layers are
# declared after the layers they use.
function(velmora_library name)
  cmake_parse_arguments(ARG "SHARED;PLATFORM" "PUBLIC_INCLUDE" "SOURCES;LIBS" ${ARGN})
  if(ARG_PLATFORM)
    get_property(layers GLOBAL PROPERTY VELMORA_PLATFORM_LAYERS)
    set(object_libs)
    foreach(lib ${ARG_LIBS})
      if(lib IN_LIST layers)
        list(APPEND object_libs ${lib}_objects)
      else()
        list(APPEND object_libs ${lib})
      endif()
    endforeach()
    add_library(${name}_objects OBJECT ${ARG_SOURCES})
    target_include_directories(${name}_objects PUBLIC ${ARG_PUBLIC_INCLUDE})
    target_link_libraries(${name}_objects PUBLIC ${object_libs} PRIVATE velmora_warnings)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ARG_PUBLIC_INCLUDE})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS} velmora_platform)
    set_property(GLOBAL APPEND PROPERTY VELMORA_PLATFORM_LAYERS ${name})
    return()
  endif()
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
    target_link_options(${name} PRIVATE LINKER:-Bsymbolic-functions)
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  if(ARG_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDE})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE velmora_warnings)
endfunction()

# The platform's layers in one shared library, libvelmora_platform.so:
# every layer's state once in the process, and one library for the
# dynamic loader to find, map and relocate at each start instead of one a
# layer.
function(velmora_platform_library)
  get_property(layers GLOBAL PROPERTY VELMORA_PLATFORM_LAYERS)
  add_library(velmora_platform SHARED)
  foreach(layer ${layers})
    target_link_libraries(velmora_platform PRIVATE ${layer}_objects)
  endforeach()
endfunction()

# velmora_test(NAME SOURCES ... LIBS ...): one GoogleTest binary linking the shared test fixtures,
# its cases registered with CTest.
# Without VELMORA_TESTS the binary is still defined (folders may add to it) but not built.
function(velmora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(VELMORA_TESTS)
    add_executable(${name} ${ARG_SOURCES})
  else()
    add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main velmora_warnings)
  if(VELMORA_TESTS)
    # The shared fixtures of tests/support (temporary directories, files, peer programs).
    target_link_libraries(${name} PRIVATE velmora_test_support)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()

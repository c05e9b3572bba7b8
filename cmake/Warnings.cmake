# Shared compile options: warnings, exact floating-point arithmetic, sanitizers.
add_library(tapestra_options INTERFACE)
target_compile_options(tapestra_options INTERFACE
  -Wall -Wextra -Wpedantic
  # The imaging arithmetic is fixed to the byte: no fused multiply-add may change a result.
  -ffp-contract=off)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC notes that passing 64-byte vectors changed ABI in GCC 4.6; the AVX-512 helpers are
  # inline and never cross a library boundary, so the note says nothing about our code.
  target_compile_options(tapestra_options INTERFACE -Wno-psabi)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 at -O3 reports overlapping copies inside std::string's operator+ (GCC bug 105651),
  # a false alarm in the standard library, not in our code.
  target_compile_options(tapestra_options INTERFACE -Wno-restrict)
endif()
# Debian's hardening (what `dpkg-buildflags` gives a package): checked libc calls where sizes
# are known, stack canaries, and relocations made read-only before the program runs. The
# checked calls need the optimiser, and the sanitizer and fuzz builds bring their own checks.
option(TAPESTRA_HARDENING "Build with the distribution's hardening flags" ON)
if(TAPESTRA_HARDENING AND NOT TAPESTRA_SANITIZE AND NOT TAPESTRA_FUZZ)
  target_compile_options(tapestra_options INTERFACE -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  if(NOT WIN32)  # ELF's read-only relocations; Windows programs have no such step
    target_link_options(tapestra_options INTERFACE LINKER:-z,relro,-z,now)
  endif()
  if(MINGW)  # mingw's C library has no canary or checked calls of its own: GCC's libssp does
    target_link_libraries(tapestra_options INTERFACE ssp)
  endif()
endif()
if(TAPESTRA_WERROR)
  target_compile_options(tapestra_options INTERFACE -Werror)
endif()
if(TAPESTRA_SANITIZE)
  target_compile_options(tapestra_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(tapestra_options INTERFACE -fsanitize=address,undefined)
endif()

# Every library and program of the project links this.
function(tapestra_target target)
  target_link_libraries(${target} PRIVATE tapestra_options)
endfunction()

# Makes the headers of src/<folder> reachable as "<folder>/Name.h" for the target and for
# whatever links it, and for nothing else: a folder that includes a folder it does not
# depend on fails to build.
function(tapestra_exports target)
  foreach(folder IN LISTS ARGN)
    string(REPLACE "/" "_" id "${folder}")
    set(root ${PROJECT_BINARY_DIR}/include/${id})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endif()
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
      target_include_directories(${target} INTERFACE ${root})
    else()
      target_include_directories(${target} PUBLIC ${root})
    endif()
  endforeach()
endfunction()

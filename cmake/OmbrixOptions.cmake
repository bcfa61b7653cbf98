# One INTERFACE target that carries the language level and the warning set for every target.
option(OMBRIX_WERROR "Treat warnings as errors" OFF)
option(OMBRIX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(ombrix_options INTERFACE)
target_compile_features(ombrix_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)

if(MSVC)
    target_compile_options(ombrix_options INTERFACE /W4 /utf-8 /permissive-)
    if(OMBRIX_WERROR)
        target_compile_options(ombrix_options INTERFACE /WX)
    endif()
else()
    target_compile_options(ombrix_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                                    -Wno-missing-field-initializers)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12 reports false -Wrestrict positives inside std::string at -O2/-O3.
        target_compile_options(ombrix_options INTERFACE -Wno-restrict)
    endif()
    if(OMBRIX_WERROR)
        target_compile_options(ombrix_options INTERFACE -Werror)
    endif()
    if(OMBRIX_SANITIZE)
        target_compile_options(ombrix_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                        -fno-sanitize-recover=undefined)
        target_link_options(ombrix_options INTERFACE -fsanitize=address,undefined)
    endif()
endif()

# Fuzzing build (preset "fuzz"): every target is instrumented for coverage and runs under
# AddressSanitizer and UBSan; only the targets in fuzz/ link the libFuzzer engine itself.
if(OMBRIX_BUILD_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The fuzz targets need clang: cmake --preset fuzz")
    endif()
    target_compile_options(ombrix_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(ombrix_options INTERFACE -fsanitize=address,undefined)
endif()

# Each statement is rounded once, when its value is stored. Where the
# compiler evaluates float arithmetic in a wider format (__FLT_EVAL_METHOD__
# not 0: 32-bit x86 without SSE math, as Debian's i386 flags build), GCC's C++
# and clang keep a stored single in its 80-bit register and let the next
# statement read the unrounded value; the drawing then differs from the
# x87's by an ulp here and there. GCC's -ffloat-store makes every store a
# store to memory, rounded; where the compiler has no such remedy the build
# is refused rather than left inexact. Flags that give SSE math (-msse2
# -mfpmath=sse) need nothing.
include(CheckCXXCompilerFlag)
check_cxx_source_compiles("
  static_assert(__FLT_EVAL_METHOD__ == 0, \"excess precision\");
  int main() { return 0; }" ORNAMENT_FLOAT_EVALUATED_AS_FLOAT)
set(ORNAMENT_STORES_ROUNDED ON)
if(NOT ORNAMENT_FLOAT_EVALUATED_AS_FLOAT)
  set(ORNAMENT_STORES_ROUNDED OFF)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    check_cxx_compiler_flag(-ffloat-store ORNAMENT_HAS_FLOAT_STORE)
    if(ORNAMENT_HAS_FLOAT_STORE)
      add_compile_options(-ffloat-store)
      set(ORNAMENT_STORES_ROUNDED ON)
      message(STATUS "float is evaluated in a wider format here: building with -ffloat-store")
    endif()
  endif()
  if(NOT ORNAMENT_STORES_ROUNDED)
    message(FATAL_ERROR
      "${CMAKE_CXX_COMPILER_ID} evaluates float in a wider format here "
      "(__FLT_EVAL_METHOD__ is not 0) and has no -ffloat-store to round each store: "
      "the drawing would not be exact. Build with GCC, or with SSE math "
      "(CXXFLAGS=\"-msse2 -mfpmath=sse\") where the target has it.")
  endif()
endif()
add_compile_definitions(ORNAMENT_STORES_ROUNDED=$<BOOL:${ORNAMENT_STORES_ROUNDED}>)

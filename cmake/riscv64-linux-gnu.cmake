# Cross-compiling for 64-bit RISC-V Linux (riscv64) with Debian's
# g++-riscv64-linux-gnu (scripts/packages/cross). Its long double is IEEE quad.
set(ORNAMENT_CROSS_TRIPLET riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(ORNAMENT_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/CrossLinux.cmake)

# Native 64-bit x86 Linux build: no multilib needed. Generated code runs
# in-process, so the filters get the x86-64 code generator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)

# The library that the fault tests preload into the programs under test
# (fault_injection.cpp), for the target the programs are built for. It
# takes nothing from the C++ library, which the programs do not load.
add_library(fault_injection MODULE ${CMAKE_CURRENT_LIST_DIR}/fault_injection.cpp)
target_link_libraries(fault_injection PRIVATE ${CMAKE_DL_LIBS})
target_link_options(fault_injection PRIVATE LINKER:--as-needed)

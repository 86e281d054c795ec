# The program's loadable modules (the presenters, the PNG encoder): each beside the program in the
# build tree, installed in FOURIER_MODULE_INSTALL_DIR, and found there by the program
# (platform/graphics/modules.hpp) relative to its own folder, FOURIER_MODULE_DIR.
#
# One folder below lib/fourier: modules directly in a folder of /usr/lib would make the Debian
# package call ldconfig, which has nothing to do for them.
set(FOURIER_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/fourier/modules)
file(RELATIVE_PATH FOURIER_MODULE_DIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${FOURIER_MODULE_INSTALL_DIR})

# fourier_module(NAME OUTPUT SOURCES... LIBS...): a module named OUTPUT.so. Its references to
# the platform are resolved against the program, which exports them, so that the module shares
# the program's state (the terminal, the break flag). It has a C++ run-time of its own, and
# everything but its entry is hidden: what it compiles itself it calls itself
# (platform/presenters/module_boundary.hpp says what may cross).
function(fourier_module name output)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  target_link_options(${name} PRIVATE ${FOURIER_PRIVATE_RUNTIME})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${output}
                        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/console)
  install(TARGETS ${name} LIBRARY DESTINATION ${FOURIER_MODULE_INSTALL_DIR})
endfunction()

# The Windows ZIP, fourier-VERSION-windows-x86_64.zip: one folder with fourier.exe, README.md and
# its documents (docs/), LICENSE and the translations (locale/, beside the program, where it looks for them), to be
# unpacked anywhere (a USB stick) and run from there. The program needs nothing installed.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
# The documents and pictures README links to, where its links find them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs
        FILES_MATCHING PATTERN "*.png" PATTERN "*.md")

set(CPACK_PACKAGE_NAME fourier)
set(CPACK_PACKAGE_VENDOR "the fourier developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "step function approximated by its Fourier series, listed and plotted")
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME fourier-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)

# The Windows ZIP, fourier-VERSION-windows-x86_64.zip: one folder with fourier.exe, a README for
# its users (README.txt: what it is, how to start it, its options, the licence), LICENSE.txt and
# the translations (locale/, beside the program, where it looks for them), to be unpacked
# anywhere (a USB stick) and run from there. The program needs nothing installed. The texts have
# Windows' line ends, which every Notepad shows.
# The languages as the README lists them ("ru, en").
string(REPLACE ";" ", " FOURIER_LANGUAGE_LIST "${FOURIER_LANGUAGE_CODES}")
configure_file(README-windows.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
        DESTINATION .)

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

# The unit tests, one line each, for the native build (tests/CMakeLists.txt) and the Windows one
# (tests/platform/windows/CMakeLists.txt), each of which defines fourier_unit_test:
#
#   fourier_unit_test(NAME SOURCES... LIBS libs... [NATIVE_ONLY] [LEAVING_OUT_UNDER_WINE cases...])
#
# The sources are under tests/. NATIVE_ONLY: a room or a library the Windows build has not (the
# terminal, the loaded modules, the terminal images, libpng), or POSIX calls in the test (setenv,
# mkdtemp, iconv's codesets: their Windows forms have tests of their own in
# tests/platform/windows). Under wine, LEAVING_OUT_UNDER_WINE runs every case but those, as one
# CTest entry.

# analysis/
fourier_unit_test(real_test SOURCES analysis/real_test.cpp LIBS fourier_analysis)
fourier_unit_test(series_test SOURCES analysis/series_test.cpp LIBS fourier_analysis)
fourier_unit_test(soft_extended_test SOURCES analysis/soft_extended_test.cpp LIBS fourier_analysis)
# The C library's sinl is no oracle under wine: mingw-w64's reduces by the x87's 64-bit pi, and
# near the larger multiples of pi it is wrong in most of its digits (the program's own sine and
# cosine are the same code as on Linux, and the cross test compares their pictures there).
fourier_unit_test(sine_cosine_test SOURCES analysis/sine_cosine_test.cpp LIBS fourier_analysis
                  LEAVING_OUT_UNDER_WINE SineCosine.WithinOneUlpOverTheProgramsAngles)
fourier_unit_test(accuracy_test SOURCES analysis/accuracy_test.cpp LIBS fourier_analysis)
fourier_unit_test(functions_test SOURCES analysis/functions_test.cpp LIBS fourier_analysis)
fourier_unit_test(grid_walk_test SOURCES analysis/grid_walk_test.cpp LIBS fourier_analysis)
fourier_unit_test(lanes_test SOURCES analysis/lanes_test.cpp LIBS fourier_analysis)
fourier_unit_test(angle_lanes_test SOURCES analysis/angle_lanes_test.cpp LIBS fourier_analysis)
fourier_unit_test(fast_series_steps_test SOURCES analysis/fast_series_steps_test.cpp
                  LIBS fourier_analysis)
fourier_unit_test(sound_test SOURCES analysis/sound_test.cpp LIBS fourier_analysis)
# Its own program: it replaces operator new to make allocations fail on the worker threads.
fourier_unit_test(harmonics_test SOURCES analysis/harmonics_test.cpp LIBS fourier_analysis)
fourier_unit_test(harmonics_memory_test SOURCES analysis/harmonics_memory_test.cpp
                  LIBS fourier_analysis)

# plot/
fourier_unit_test(mapping_test SOURCES plot/mapping_test.cpp LIBS fourier_plot)
fourier_unit_test(scene_test SOURCES plot/scene_test.cpp LIBS fourier_plot)
fourier_unit_test(modes_test SOURCES plot/modes_test.cpp LIBS fourier_plot)
fourier_unit_test(fitted_grid_test SOURCES plot/fitted_grid_test.cpp LIBS fourier_plot)
fourier_unit_test(fast_path_test SOURCES plot/fast_path_test.cpp LIBS fourier_plot)
fourier_unit_test(explore_test SOURCES plot/explore_test.cpp LIBS fourier_plot)
fourier_unit_test(spectrum_test SOURCES plot/spectrum_test.cpp LIBS fourier_plot)

# console/
fourier_unit_test(export_test SOURCES console/export_test.cpp LIBS fourier_dialogue NATIVE_ONLY)
fourier_unit_test(options_test SOURCES console/options_test.cpp LIBS fourier_dialogue NATIVE_ONLY)

# platform/
fourier_unit_test(numbers_test SOURCES platform/text_console/numbers_test.cpp
                  LIBS fourier_text_console)
fourier_unit_test(keys_test SOURCES platform/text_console/keys_test.cpp LIBS fourier_text_console)
fourier_unit_test(codeset_test SOURCES platform/text_console/codeset_test.cpp
                  LIBS fourier_text_console NATIVE_ONLY)
fourier_unit_test(console_test SOURCES platform/text_console/console_test.cpp
                  LIBS fourier_text_console)
fourier_unit_test(utf8_test SOURCES platform/text_console/utf8_test.cpp LIBS fourier_text_console)
fourier_unit_test(screen_text_test SOURCES platform/text_console/screen_text_test.cpp
                  LIBS fourier_text_console)
fourier_unit_test(messages_test SOURCES platform/text_console/messages_test.cpp
                  LIBS fourier_text_console)
add_dependencies(messages_test fourier_messages)
target_compile_definitions(messages_test PRIVATE
                           FOURIER_ENGLISH_MO="${PROJECT_BINARY_DIR}/locale/en/LC_MESSAGES/fourier.mo")
fourier_unit_test(files_test SOURCES platform/files/files_test.cpp LIBS fourier_files NATIVE_ONLY)
fourier_unit_test(wav_test SOURCES platform/sound/wav_test.cpp LIBS fourier_sound NATIVE_ONLY)
fourier_unit_test(fd_key_source_test SOURCES platform/terminal/fd_key_source_test.cpp
                  LIBS fourier_terminal NATIVE_ONLY)
fourier_unit_test(screen_test SOURCES platform/graphics/screen_test.cpp LIBS fourier_graphics)
fourier_unit_test(graphics_test SOURCES platform/graphics/graphics_test.cpp LIBS fourier_graphics)
# The glyphs against the console fonts the build unpacked, read by the test's own PSF reader; the
# generator on the catalogues of tests/fixtures/glyphs (it runs as a child process).
fourier_unit_test(font_test SOURCES platform/graphics/font_test.cpp LIBS fourier_graphics)
fourier_unit_test(fontgen_test SOURCES platform/graphics/fontgen_test.cpp NATIVE_ONLY)
foreach(test font_test fontgen_test)
  if(TARGET ${test})
    target_compile_definitions(${test} PRIVATE
      FOURIER_TEST_FONTS_8X8="$<JOIN:${FOURIER_FONTS_8X8},|>"
      FOURIER_TEST_FONTS_8X14="$<JOIN:${FOURIER_FONTS_8X14},|>"
      FOURIER_TEST_CATALOGUES="$<JOIN:${FOURIER_GLYPH_CATALOGUES},|>"
      FOURIER_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures/glyphs"
      FOURIER_TEST_ALPHABETS="${PROJECT_SOURCE_DIR}/tests/fixtures/glyphs/alphabets.po"
      FOURIER_FONTGEN="$<TARGET_FILE:fourier_fontgen>")
    add_dependencies(${test} fourier_graphics fourier_fontgen)
  endif()
endforeach()
# png_reader.hpp reads the saved pictures with libpng.
fourier_unit_test(png_test SOURCES platform/graphics/png_test.cpp
                  LIBS fourier_graphics PkgConfig::PNG NATIVE_ONLY)
if(TARGET fourier_png_module AND NOT WIN32)
  fourier_unit_test(modules_test SOURCES platform/graphics/modules_test.cpp LIBS fourier_modules
                    NATIVE_ONLY)
  target_compile_definitions(modules_test PRIVATE
                             FOURIER_TEST_MODULE="$<TARGET_FILE:fourier_png_module>")
  add_dependencies(modules_test fourier_png_module)
endif()
fourier_unit_test(module_boundary_test SOURCES platform/presenters/module_boundary_test.cpp
                  LIBS fourier_module_host NATIVE_ONLY)
# The one choice of presenter, as every front end has it.
fourier_unit_test(presenter_choice_test SOURCES platform/presenters/presenters_test.cpp
                  LIBS fourier_presenters)
if(FOURIER_PRESENTERS)
  fourier_unit_test(terminal_image_test
                    SOURCES platform/presenters/terminal_images/terminal_image_test.cpp
                    LIBS fourier_terminal_images PkgConfig::PNG NATIVE_ONLY)
  fourier_unit_test(title_texts_test SOURCES platform/presenters/window/title_texts_test.cpp
                    LIBS fourier_terminal_images NATIVE_ONLY)
  fourier_unit_test(symbol_text_test
                    SOURCES platform/presenters/terminal_images/symbol_text_test.cpp
                    LIBS fourier_terminal_images NATIVE_ONLY)
  fourier_unit_test(sixel_palette_test
                    SOURCES platform/presenters/terminal_images/sixel_palette_test.cpp
                    LIBS fourier_terminal_images NATIVE_ONLY)
endif()

# The libFuzzer harnesses: one reader of outside data each, named fuzz_<name>.cpp. Add a name here
# and its file beside this list; the reproducer test and the fuzz build both take the list.
set(LW_FUZZ_HARNESSES
  stroke_file
  painting_record
  container
  zip
  artwork_info
  texture_file
  bmp_image
  image_import
  curves
  presets
  text_lists
  gradient_presets
  settings_presets
  artwork_open
  tilt_datagram
  web_request
  settings_import
)
# What the harnesses link (LW_FUZZ_LIBS_<name> for one that needs less).
set(LW_FUZZ_LIBS lw_files lw_input lw_settings)
set(LW_FUZZ_LIBS_image_import lw_imageio)
set(LW_FUZZ_LIBS_presets lw_platform)
set(LW_FUZZ_LIBS_text_lists lw_platform)
set(LW_FUZZ_LIBS_settings_presets lw_settings)
set(LW_FUZZ_LIBS_tilt_datagram lw_input)
set(LW_FUZZ_LIBS_web_request lw_foundation)
set(LW_FUZZ_LIBS_settings_import lw_files)

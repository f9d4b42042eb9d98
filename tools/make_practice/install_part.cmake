# Copies a generated practice part into the run folder unless the run folder
# holds one at least as new (a part the user changed there and saved).
#   cmake -DSOURCE=<generated part> -DTARGET=<part in run/> -P install_part.cmake
if(NOT EXISTS "${TARGET}" OR "${SOURCE}" IS_NEWER_THAN "${TARGET}")
  get_filename_component(folder "${TARGET}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${SOURCE}" "${TARGET}")
endif()

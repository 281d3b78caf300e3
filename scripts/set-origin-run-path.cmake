# Gives the ELF file FILE the run path $ORIGIN, in place: the libraries it
# needs are found beside it. The file must have a run path already (the
# new one takes the old one's room).
# Usage: cmake -DFILE=path -P scripts/set-origin-run-path.cmake
if(NOT DEFINED FILE)
  message(FATAL_ERROR "usage: cmake -DFILE=path -P set-origin-run-path.cmake")
endif()
file(RPATH_SET FILE "${FILE}" NEW_RPATH "$ORIGIN")

# cmake -DCOMMAND=<generator;args> -DFOLDER=<scratch> -DOUTPUTS=<paths> -P KorrinCheckOutputs.cmake
# Runs a generator into an empty folder and compares what it wrote with the
# OUTPUTS its asset step declares: a file missing from the list would not be
# remade when deleted, a listed file it no longer writes would rerun the
# step on every build.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${COMMAND} ${FOLDER} OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generator failed (${result})")
endif()
file(GLOB_RECURSE written RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT written)
set(declared ${OUTPUTS})
list(SORT declared)
file(REMOVE_RECURSE ${FOLDER})
if(NOT written STREQUAL declared)
  set(unlisted ${written})
  list(REMOVE_ITEM unlisted ${declared})
  set(unwritten ${declared})
  list(REMOVE_ITEM unwritten ${written})
  message(FATAL_ERROR "written but not in OUTPUTS: ${unlisted}\nin OUTPUTS but not written: ${unwritten}")
endif()

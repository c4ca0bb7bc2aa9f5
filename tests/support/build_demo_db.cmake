# Builds the tests' demo database afresh: a few hundred orders, fixed seed.
get_filename_component(dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(REMOVE "${OUT}")
execute_process(COMMAND "${BUILDER}" --sqlite "${OUT}" --orders 300 --products 400 --seed 7
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "omv-demo-db failed (${rc})")
endif()

# Remakes the reference files from the CSV tables of escrivania/data into a scratch folder and
# compares them with the shipped ones, which must be what the CSVs and the script make of them.
# cmake -DPYTHON=python3 -DDATA=escrivania/data -DSCRATCH=folder -P shipped_tables_current.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${PYTHON} ${DATA}/make_reference_files.py ${DATA} ${SCRATCH} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "make_reference_files.py failed (${made})")
endif()
set(stale)
foreach(name CFOP.res NCM.res MUNICIPIO.res PAIS.res)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${name} ${DATA}/${name} RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale ${name})
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
if(stale)
  message(FATAL_ERROR "${stale} in ${DATA} differ from what the CSV tables make: "
                      "run python3 escrivania/data/make_reference_files.py and commit the result")
endif()

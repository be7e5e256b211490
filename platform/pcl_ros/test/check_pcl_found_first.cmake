# Configures a consumer of the installed pcl_ros with PCL found before it in three ways. As with
# Humble's pcl_ros, whose targets link QHULL::QHULL, PCL found first without its surface component
# stops the configuration; found with the components pcl_ros links, or not at all, it configures.
# Arguments: SOURCE_DIR, BINARY_DIR, PYTHON; the packages are found through CMAKE_PREFIX_PATH of
# the environment.

# Case name, the components found first (`-` for none), whether the configuration succeeds.
set(cases
  "pcl_ros_alone" "-" ok
  "with_surface" "common,features,filters,io,kdtree,search,segmentation,surface" ok
  "without_surface" "common,features,filters,io,kdtree,search,segmentation" fails)
set(missing_qhull "The link interface of target \"pcl_ros::pcl_ros_tf\" contains:[ \n]*QHULL::QHULL")
set(failures "")
while(cases)
  list(POP_FRONT cases name components expected)
  string(REPLACE "," ";" components "${components}")
  if(components STREQUAL "-")
    set(components "")
  endif()
  file(REMOVE_RECURSE "${BINARY_DIR}/${name}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BINARY_DIR}/${name}"
    "-DPython3_EXECUTABLE=${PYTHON}" "-DPCL_FIRST=${components}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "ok" AND NOT result EQUAL 0)
    string(APPEND failures "${name}: the configuration failed (${result}):\n${output}\n")
  elseif(expected STREQUAL "fails" AND (result EQUAL 0 OR NOT output MATCHES "${missing_qhull}"))
    string(APPEND failures "${name}: no missing QHULL::QHULL (${result}):\n${output}\n")
  else()
    message(STATUS "${name}: as expected")
  endif()
endwhile()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()

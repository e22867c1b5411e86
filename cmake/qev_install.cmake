# What `cmake --install` gives a game: the libraries, their headers and the package `Qev`.
#
#   find_package(Qev REQUIRED)
#   target_link_libraries(game PRIVATE Qev::Toolkit Qev::Jobs)

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

# _qev_install(<target> <name in the package> [<folder of public headers>])
function(_qev_install target name)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL SHARED_LIBRARY)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH $ORIGIN)
  endif()
  install(TARGETS ${target} EXPORT Qev INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  if(ARGN)
    install(DIRECTORY ${ARGN}/ TYPE INCLUDE)
  endif()
endfunction()

_qev_install(QevZulToolkit2 Toolkit zul_toolkit_v2/include)
_qev_install(QevS3DConversion Stereo s3d_conversion/include)
_qev_install(QevJobManager Jobs job/job_manager/include)
_qev_install(QevFace Face face/libface-src/include)
_qev_install(QevHandTracker Hand hand/include)
_qev_install(qev_gpu Gpu gpu/include)

_qev_install(qev_platform Platform platform/include)
_qev_install(qev_host Host platform/host/include)
_qev_install(qev_platform_kernel HostKernel)
_qev_install(qev_platform_online HostOnline)
_qev_install(qev_platform_gpu HostGpu)

set(package_folder ${CMAKE_INSTALL_LIBDIR}/cmake/Qev)
write_basic_package_version_file(QevConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(EXPORT Qev NAMESPACE Qev:: FILE QevTargets.cmake DESTINATION ${package_folder})
install(FILES cmake/QevConfig.cmake ${PROJECT_BINARY_DIR}/QevConfigVersion.cmake
        DESTINATION ${package_folder})

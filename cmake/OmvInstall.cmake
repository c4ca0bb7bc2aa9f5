# Where each target and file lands when installed, and the Debian packages CPack makes of them
# (./omv package). Every install rule of the project is here, by target name.
#
#   omv-common     the libraries the host, the server and the demo database builder run on
#                  (vcldata, general)
#   omv-host       the host, its libraries, the screen package, the report engine and the demo
#                  reports, with the desktop settings /etc/omv/omv.ini
#   omv-appserver  the application server, its systemd unit and /etc/omv/appserver.ini
#   omv-demo-db    the demo database builder and the schema files
#
# The libraries are private to the application: /usr/lib/omv, the screen packages in
# /usr/lib/omv/packages. Installed binaries find them through a RUNPATH relative to themselves.

set(OMV_PRIVATE_LIBDIR lib/omv)
set(OMV_PACKAGES_LIBDIR ${OMV_PRIVATE_LIBDIR}/packages)

function(omv_install_libraries component)
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target} LIBRARY DESTINATION ${OMV_PRIVATE_LIBDIR} COMPONENT ${component}
            NAMELINK_SKIP)
  endforeach()
endfunction()

function(omv_install_programs component)
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../${OMV_PRIVATE_LIBDIR}")
    install(TARGETS ${target} RUNTIME DESTINATION bin COMPONENT ${component})
  endforeach()
endfunction()

omv_install_libraries(common vcldata general)

omv_install_libraries(host vcl components pickers querylib reports reportui reportbase)
omv_install_programs(host omv-host)
if(TARGET omv07230)
  set_target_properties(omv07230 PROPERTIES INSTALL_RPATH "$ORIGIN/..")
  install(TARGETS omv07230 LIBRARY DESTINATION ${OMV_PACKAGES_LIBDIR} COMPONENT host NAMELINK_SKIP)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/demo/reports/ DESTINATION share/omv/reports COMPONENT host)
install(FILES ${PROJECT_SOURCE_DIR}/deploy/etc/omv.ini DESTINATION /etc/omv COMPONENT host)
install(FILES ${PROJECT_SOURCE_DIR}/deploy/desktop/omv-host.desktop
        DESTINATION share/applications COMPONENT host)

omv_install_programs(appserver omv-appserver)
install(FILES ${PROJECT_SOURCE_DIR}/deploy/etc/appserver.ini DESTINATION /etc/omv COMPONENT appserver)
install(FILES ${PROJECT_SOURCE_DIR}/deploy/systemd/omv-appserver.service
        DESTINATION lib/systemd/system COMPONENT appserver)
install(FILES ${PROJECT_SOURCE_DIR}/deploy/haproxy/omv-appserver.cfg
        DESTINATION share/doc/omv-appserver/examples COMPONENT appserver)

omv_install_programs(demodb omv-demo-db)
install(FILES ${PROJECT_SOURCE_DIR}/demo/schema/sqlite.sql ${PROJECT_SOURCE_DIR}/demo/schema/postgresql.sql
        DESTINATION share/omv/schema COMPONENT demodb)

# --- Debian packages --------------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_NAME omv)
set(CPACK_PACKAGE_VENDOR "Equipe OMV")
set(CPACK_PACKAGE_CONTACT "Equipe OMV <suporte@omv.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL common host appserver demodb)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# Library dependencies from dpkg-shlibdeps; our own libraries of another package are found in
# the build tree (and have no shlibs entry: the component dependency below names their package).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debug information stays in the build tree; the packages carry stripped binaries.
set(CPACK_STRIP_FILES ON)
# Qt loads its database drivers as plugins: shlibdeps cannot see them.
set(omv_sql_drivers "libqt6sql6-sqlite, libqt6sql6-psql")

set(CPACK_DEBIAN_COMMON_PACKAGE_NAME omv-common)
set(CPACK_COMPONENT_COMMON_DESCRIPTION
    "OMV - bibliotecas comuns\n Bibliotecas de dados e de acesso ao banco usadas pela aplicação hospedeira,\n pelo servidor de aplicação e pelo gerador do banco de demonstração.")

set(CPACK_DEBIAN_HOST_PACKAGE_NAME omv-host)
set(CPACK_COMPONENT_HOST_DEPENDS common)
set(CPACK_COMPONENT_HOST_DESCRIPTION
    "OMV - aplicação hospedeira e tela Movimentação de Pedidos\n A aplicação hospedeira (omv-host), o pacote da tela OMV07230, o gerador de\n relatórios (visualização, impressão, PDF/XLSX/CSV/HTML, designer, execuções\n em segundo plano, modo em lote) e os relatórios de demonstração.")
# The PDF writer embeds these fonts from their Debian paths; the translations give Qt's own
# dialogs in Portuguese.
set(CPACK_DEBIAN_HOST_PACKAGE_DEPENDS
    "${omv_sql_drivers}, fonts-liberation2, fonts-dejavu-core, fonts-droid-fallback, qt6-translations-l10n")
set(CPACK_DEBIAN_HOST_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/deploy/debian/host/conffiles)

set(CPACK_DEBIAN_APPSERVER_PACKAGE_NAME omv-appserver)
set(CPACK_COMPONENT_APPSERVER_DEPENDS common)
set(CPACK_COMPONENT_APPSERVER_DESCRIPTION
    "OMV - servidor de aplicação\n O servidor do módulo remoto Omv07230.rdmMovPed por HTTP/JSON, com sua unidade\n systemd (usuário próprio omv, configurações em /etc/omv/appserver.ini).")
set(CPACK_DEBIAN_APPSERVER_PACKAGE_DEPENDS "${omv_sql_drivers}, adduser")
set(CPACK_DEBIAN_APPSERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/deploy/debian/appserver/conffiles
    ${PROJECT_SOURCE_DIR}/deploy/debian/appserver/postinst
    ${PROJECT_SOURCE_DIR}/deploy/debian/appserver/prerm
    ${PROJECT_SOURCE_DIR}/deploy/debian/appserver/postrm)

set(CPACK_DEBIAN_DEMODB_PACKAGE_NAME omv-demo-db)
set(CPACK_COMPONENT_DEMODB_DEPENDS common)
set(CPACK_COMPONENT_DEMODB_DESCRIPTION
    "OMV - gerador do banco de demonstração\n Cria o banco de demonstração (SQLite ou PostgreSQL) com dados determinísticos\n em qualquer escala, e traz os arquivos de esquema.")
set(CPACK_DEBIAN_DEMODB_PACKAGE_DEPENDS "${omv_sql_drivers}")

include(CPack)

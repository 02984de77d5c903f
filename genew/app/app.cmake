# The program's composition: the one place where the upper layers' services are installed for the
# lower ones (all but the web pages', which the start-up in genew/inicio installs).
target_sources(genew_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/composicion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/composicion.h
    ${CMAKE_CURRENT_LIST_DIR}/traducciones_qt.cpp
    ${CMAKE_CURRENT_LIST_DIR}/traducciones_qt.h
)

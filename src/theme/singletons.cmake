# QML files that are singletons of the module "Tavrine" (paths relative to src/).
set(TAVRINE_QML_SINGLETONS
    theme/Theme.qml
)

# Qt 6.4's generated type registration includes each QML_ELEMENT header by its bare file
# name; only src/ and src/main are on the include path, so the other folders that hold QML
# types are added here until the library's own include directories name them.
include_directories(
    ${CMAKE_CURRENT_LIST_DIR}/../widgets
    ${CMAKE_CURRENT_LIST_DIR}/../screens
    ${CMAKE_CURRENT_LIST_DIR}
)

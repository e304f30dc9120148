# QML files that are singletons of the module "Tavrine" (paths relative to src/).
set(TAVRINE_QML_SINGLETONS
    theme/Theme.qml
)

// Windows check only (tools/windows-syntax-check.sh): the Linux Qt's own configuration,
// then the features that Linux has and a Windows Qt does not, where they decide what
// public Qt Gui headers declare. Without this, code using QNativeInterface::QX11Application
// or QEGLContext would pass the check and break the Windows build.
#include_next <QtGui/qtgui-config.h>

#undef QT_FEATURE_xcb
#define QT_FEATURE_xcb -1
#undef QT_FEATURE_xcb_glx_plugin
#define QT_FEATURE_xcb_glx_plugin -1
#undef QT_FEATURE_egl
#define QT_FEATURE_egl -1

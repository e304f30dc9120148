// Windows check only (tools/windows-syntax-check.sh): the Linux Qt's own configuration,
// then SCTP switched off as a Windows Qt has it, because it decides whether the public
// headers declare QSctpSocket and QSctpServer. Without this, code using them would pass
// the check and break the Windows build.
#include_next <QtNetwork/qtnetwork-config.h>

#undef QT_FEATURE_sctp
#define QT_FEATURE_sctp -1
#ifndef QT_NO_SCTP
#define QT_NO_SCTP 1
#endif

#pragma once

// The operating-system seam. Everything that differs between Windows and Linux (process
// names, where executables and per-user data live, the process table, the machine's
// identity) sits behind these functions; platform/windows/ and platform/linux/ each
// implement them and the build picks one side.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QProcess;

namespace tavrine::platform {

// Lets what the program prints on the command line (--help, --version, the commands, the
// uninstaller's switches) reach the shell it was started from. Windows: a window program has no
// console of its own, so it writes to its parent's console when there is one (output already
// sent to a file or a pipe stays there), and Qt's parser prints rather than showing a message
// box. Linux: nothing to do.
void useParentConsole();

// "windows", "linux" or "macos": sent to the backend as the device's platform and name.
QString platformName();

// File name of the tunnel client's executable: "usque.exe" on Windows, "usque" elsewhere.
QString tunnelClientFileName();

// Finds an executable on the command search path (PATH; on Windows with the extensions of
// PATHEXT). Returns nothing when it is not found.
std::optional<QString> findOnSearchPath(const QString &fileName);

// A process told apart from any later process that reuses its pid.
struct ProcessIdentity
{
    qint64 pid = 0;
    // When the system started it (Linux: clock ticks after boot, /proc/<pid>/stat field 22;
    // Windows: the creation time as a FILETIME value).
    quint64 startTime = 0;
    friend bool operator==(const ProcessIdentity &, const ProcessIdentity &) = default;
};

// What the system tells of a live process.
struct ProcessDetails
{
    ProcessIdentity identity;
    QString executablePath; // absolute, native separators
    QStringList arguments;  // after the program, where the system tells them (Linux); else empty
};

// Details of the live process `pid`; nothing when none runs (an exited or zombie process counts
// as gone) or the system refuses to tell (another user's process).
std::optional<ProcessDetails> processDetails(qint64 pid);

// True while exactly this process (pid and start time) runs.
bool isProcessAlive(const ProcessIdentity &process);

// Asks exactly this process to end so it can clean up (Linux: SIGTERM; Windows: a console
// control event delivered to its console). False when it could not be asked.
bool requestProcessStop(const ProcessIdentity &process);

// Ends exactly this process at once (Linux: SIGKILL; Windows: TerminateProcess on a handle whose
// creation time matches). False when it could not be ended (or was already gone).
bool killProcess(const ProcessIdentity &process);

// Lets each system prepare the tunnel client's process before it starts: what the stop request
// needs to reach a console program (Windows), and its error output appended to `errorLogPath`
// in true append mode, every write at the file's end as it is then, so that the log can be
// emptied in place while the client writes (Linux: O_APPEND; Windows: a handle with
// FILE_APPEND_DATA only, where Qt's own redirection would keep writing at its old offset).
void prepareTunnelClientProcess(QProcess &process, const QString &errorLogPath);

// The program to run as `warp-cli`, the WARP service's command-line client. Windows: its full
// path in WARP's install folder under Program Files when it is there, else empty (nothing is
// run): this program runs elevated, and a bare name would be looked for in its own folder and
// the working folder first. Linux: "warp-cli", looked for on PATH when it is run.
QString warpCliProgram();

// Base folder for per-user application data (Windows: the known folder LocalAppData; Linux:
// XDG_DATA_HOME, then $HOME/.local/share, else the working folder). Windows: empty when the
// system names none; nothing is then stored, since any other folder could be one that other
// users can write.
QString userDataBaseFolder();

// How this system compares file paths: Windows' file systems ignore case ("C:\\Program Files"
// and "c:\\program files" are one folder, and the system may report either spelling); Linux's
// do not.
Qt::CaseSensitivity filePathCaseSensitivity();

// Creates `path` with its parents; the last folder is made readable by the user only,
// since it holds the tunnel identity's private key. Returns false when it cannot exist.
bool makePrivateFolder(const QString &path);

// Bytes through one network interface since the system brought it up.
struct InterfaceCounters
{
    qint64 sent = 0;
    qint64 received = 0;
};

// A network interface that exists right now. `name` identifies it for interfaceCounters()
// (Linux: the interface name; Windows: the stable name derived from its LUID, "ethernet_32769");
// `label` is what the user and the tunnel client call it (Linux: the same name; Windows: the
// adapter's alias, "usque"). Windows' filter pseudo-interfaces are not listed.
struct NetworkInterface
{
    QString name;
    QString label;
};

QList<NetworkInterface> networkInterfaces();

// Counters of one interface; nothing when it does not exist (any more).
std::optional<InterfaceCounters> interfaceCounters(const QString &name);

// The label the tunnel client gives its interface where it always uses the same one (Windows:
// its adapter "usque"); nothing where it takes the next free name (Linux: tun0, tun1, ...).
std::optional<QString> tunnelInterfaceLabel();

// The tunnel interface that the process `pid` holds open, where the system can tell (Linux:
// the TUN device behind one of its file descriptors, named in the descriptor's fdinfo); nothing
// when it holds none, or where the system cannot tell (Windows: the adapter goes by its label).
// An interface that merely appeared at the same moment is never taken for the tunnel.
std::optional<QString> tunnelInterfaceHeldBy(qint64 pid);

// Decodes what a command wrote to its output (Windows: UTF-8 when the bytes are valid UTF-8,
// else the console's OEM code page, which the system's own commands write; Linux: UTF-8).
QString decodeCommandOutput(const QByteArray &bytes);

// True where the platform's credential store has one list of entry names for every program of
// the user, so that a key must carry the application's name to be ours (Windows: QtKeychain
// stores under the bare key in the Credential Manager). False where the store keeps the service
// apart from the key (Linux: Secret Service attributes).
bool credentialKeysAreShared();

// The machine's own unique ID as the system reports it (machine GUID, machine-id); may be empty.
QString machineUniqueId();

} // namespace tavrine::platform

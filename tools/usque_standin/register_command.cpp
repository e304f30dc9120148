/*
 * Acts out a registration: waits if asked to, then either fails with a chosen text or writes a new
 * identity file.
 */
#include "register_command.h"

#include "console_output.h"
#include "identity_file.h"

#include <QThread>

int runRegisterCommand(const QString& configPath, const QString& deviceName, const QString& model,
                       const StandinSwitches& switches)
{
    // A real registration is a network round trip; tests use this to race it.
    if (switches.registerDelayMs > 0)
        QThread::msleep(ulong(switches.registerDelayMs));

    // Decided before anything is written, so a simulated failure leaves an existing configuration
    // as it was. The delay above applies to both outcomes.
    if (!switches.failRegisterText.isEmpty()) {
        if (switches.failRegisterToStdout)
            printOutput(switches.failRegisterText);
        else
            printError(switches.failRegisterText);
        return 1;
    }

    // The values are matched by position, so their order must follow the fields of
    // IdentityDetails.
    const IdentityDetails details{deviceName,          model,
                                  switches.nestedIdentity, !switches.registerWithoutKey,
                                  switches.endpointV4, switches.endpointV6};
    const QString error = writeIdentityFile(configPath, details);
    if (!error.isEmpty()) {
        printError(QStringLiteral("cannot write %1: %2\n").arg(configPath, error));
        return 1;
    }
    return 0;
}

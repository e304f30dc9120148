<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AccountCard</name>
    <message>
        <source>Account %1</source>
        <translation>Konto %1</translation>
    </message>
    <message>
        <source>Opens the account details</source>
        <translation>Öffnet die Kontodetails</translation>
    </message>
</context>
<context>
    <name>AccountDevicesCard</name>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>%1 of %2 devices</source>
        <translation>%1 von %2 Geräten</translation>
    </message>
    <message>
        <source>This device</source>
        <translation>Dieses Gerät</translation>
    </message>
    <message>
        <source>Linked device</source>
        <translation>Verknüpftes Gerät</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A device row for a screen reader: &quot;This device&quot; or &quot;Linked device&quot;, then its short ID.</extracomment>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>AccountEmptyView</name>
    <message>
        <source>No account</source>
        <translation>Kein Konto</translation>
    </message>
    <message>
        <source>Create one in Settings</source>
        <translation>Legen Sie eines in den Einstellungen an</translation>
    </message>
</context>
<context>
    <name>AccountIdCard</name>
    <message>
        <source>Account ID</source>
        <translation>Konto-ID</translation>
    </message>
    <message>
        <source>Copy Account ID</source>
        <translation>Konto-ID kopieren</translation>
    </message>
    <message>
        <source>Share this ID to add a second device</source>
        <translation>Mit dieser ID fügen Sie ein zweites Gerät hinzu</translation>
    </message>
</context>
<context>
    <name>AccountMessages</name>
    <message>
        <source>PIN must be exactly 4 digits</source>
        <translation>Die PIN muss genau 4 Ziffern haben</translation>
    </message>
    <message>
        <source>Too many attempts. Please wait a few minutes and try again.</source>
        <translation>Zu viele Versuche. Bitte warten Sie einige Minuten und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>Signed out. The saved sign-in could not be removed from the system&apos;s credential store.</source>
        <translation>Abgemeldet. Die gespeicherte Anmeldung konnte nicht aus dem Anmeldedatenspeicher des Systems entfernt werden.</translation>
    </message>
    <message>
        <source>This device already has an account. Please login instead.</source>
        <translation>Dieses Gerät hat bereits ein Konto. Bitte melden Sie sich stattdessen an.</translation>
    </message>
    <message>
        <source>Failed to create account.</source>
        <translation>Das Konto konnte nicht erstellt werden.</translation>
    </message>
    <message>
        <source>Invalid Account ID or PIN</source>
        <translation>Konto-ID oder PIN ungültig</translation>
    </message>
    <message>
        <source>Login failed. Check your connection.</source>
        <translation>Anmeldung fehlgeschlagen. Prüfen Sie Ihre Internetverbindung.</translation>
    </message>
    <message>
        <source>Failed to create account. Check your connection.</source>
        <translation>Das Konto konnte nicht erstellt werden. Prüfen Sie Ihre Internetverbindung.</translation>
    </message>
</context>
<context>
    <name>AccountScreen</name>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Kopiert</translation>
    </message>
    <message>
        <source>Manage Devices</source>
        <translation>Geräte verwalten</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Scroll up and down</source>
        <translation>Nach oben und unten scrollen</translation>
    </message>
</context>
<context>
    <name>ApiMessages</name>
    <message>
        <source>Invalid credentials</source>
        <translation>Ungültige Anmeldedaten</translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>Too many requests. Try again later.</source>
        <translation>Zu viele Anfragen. Versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>Request failed</source>
        <translation>Anfrage fehlgeschlagen</translation>
    </message>
    <message>
        <source>Cannot reach Tavrine servers. The network may be blocking this route — retry in a moment.</source>
        <translation>Die Tavrine-Server sind nicht erreichbar. Möglicherweise sperrt das Netzwerk diesen Weg – versuchen Sie es gleich noch einmal.</translation>
    </message>
    <message>
        <source>Network timeout. Check your connection and retry.</source>
        <translation>Zeitüberschreitung im Netzwerk. Prüfen Sie Ihre Verbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Unknown Device</source>
        <translation>Unbekanntes Gerät</translation>
    </message>
</context>
<context>
    <name>AppBar</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>ChoiceTile</name>
    <message>
        <source>Opens the list of choices</source>
        <translation>Öffnet die Auswahl</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A row&apos;s name for a screen reader: its title, then the option chosen.</extracomment>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>no location</source>
        <translation>kein Standort</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <extracomment>A location as the command line names it: its name, then its id in brackets.</extracomment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Connected to %1 for %2, %3 sent, %4 received</source>
        <extracomment>%1 the location, %2 how long (hours:minutes:seconds), %3 and %4 amounts of data.</extracomment>
        <translation>Seit %2 mit %1 verbunden, %3 gesendet, %4 empfangen</translation>
    </message>
    <message>
        <source>Connecting to %1...</source>
        <translation>Verbindung mit %1 wird hergestellt …</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Verbindung wird getrennt …</translation>
    </message>
    <message>
        <source>Disconnected. Not signed in.</source>
        <translation>Getrennt. Nicht angemeldet.</translation>
    </message>
    <message>
        <source>Disconnected. Location: %1</source>
        <translation>Getrennt. Standort: %1</translation>
    </message>
    <message>
        <source>See &quot;tavrine --help&quot;.</source>
        <translation>Siehe „tavrine --help“.</translation>
    </message>
    <message>
        <source>Print a command&apos;s answer as JSON, for scripts.</source>
        <translation>Die Antwort eines Befehls als JSON ausgeben, für Skripte.</translation>
    </message>
    <message>
        <source>Without a command the window opens, or comes forward when Tavrine VPN already runs.
A command asks the running Tavrine VPN and prints its answer:
  status                  the connection state and the location
  connect [LOCATION-ID]   connect, at that location if one is given
  disconnect              disconnect
  locations               list the locations, the selected one marked *

Exit codes of a command:
  0  done; status: connected
  1  refused or failed (not signed in, unknown location, no tunnel)
  2  wrong usage
  3  status: disconnected
  4  status: connecting or disconnecting
  5  Tavrine VPN is not running</source>
        <translation>Ohne Befehl öffnet sich das Fenster oder kommt nach vorn, wenn Tavrine VPN schon läuft.
Ein Befehl fragt das laufende Tavrine VPN und gibt dessen Antwort aus:
  status                  Verbindungsstatus und Standort
  connect [LOCATION-ID]   verbinden, am angegebenen Standort, falls genannt
  disconnect              trennen
  locations               die Standorte auflisten, der gewählte mit * markiert

Exit-Codes eines Befehls:
  0  erledigt; status: verbunden
  1  abgelehnt oder fehlgeschlagen (nicht angemeldet, unbekannter Standort, kein Tunnel)
  2  falscher Aufruf
  3  status: getrennt
  4  status: Verbindung wird hergestellt oder getrennt
  5  Tavrine VPN läuft nicht</translation>
    </message>
    <message>
        <source>status, connect [LOCATION-ID], disconnect or locations.</source>
        <translation>status, connect [LOCATION-ID], disconnect oder locations.</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>unbekannter Befehl „%1“</translation>
    </message>
    <message>
        <source>too many arguments for &quot;%1&quot;</source>
        <translation>zu viele Argumente für „%1“</translation>
    </message>
    <message>
        <source>Tavrine VPN desktop client</source>
        <translation>Tavrine VPN für den Desktop</translation>
    </message>
    <message>
        <source>Close the window after &lt;ms&gt; milliseconds (smoke tests).</source>
        <translation>Das Fenster nach &lt;ms&gt; Millisekunden schließen (Rauchtests).</translation>
    </message>
    <message>
        <source>Close the window once its first frame is on screen (start-up benchmark, smoke tests).</source>
        <translation>Das Fenster schließen, sobald sein erstes Bild zu sehen ist (Startmessung, Rauchtests).</translation>
    </message>
    <message>
        <source>Start in the tray without showing the window (Launch at Login).</source>
        <translation>Im Infobereich starten, ohne das Fenster zu zeigen (Beim Anmelden starten).</translation>
    </message>
    <message>
        <source>The Tavrine VPN service is not running. Start it with “sudo systemctl start tavrine”.</source>
        <translation>Der Dienst von Tavrine VPN läuft nicht. Starten Sie ihn mit „sudo systemctl start tavrine“.</translation>
    </message>
    <message>
        <source>The Tavrine VPN service is not running. Start the “Tavrine VPN” service in Services.</source>
        <translation>Der Dienst von Tavrine VPN läuft nicht. Starten Sie den Dienst „Tavrine VPN“ unter „Dienste“.</translation>
    </message>
</context>
<context>
    <name>ConnectTab</name>
    <message>
        <source>This computer&apos;s credential store did not save your sign-in, so it lasts only until Tavrine closes.</source>
        <translation>Der Anmeldedatenspeicher dieses Computers hat Ihre Anmeldung nicht gesichert; sie gilt daher nur, bis Tavrine beendet wird.</translation>
    </message>
    <message>
        <source>Traffic is blocked until the VPN connects.</source>
        <translation>Der Datenverkehr ist gesperrt, bis das VPN verbunden ist.</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <extracomment>The button beside &quot;Traffic is blocked until the VPN connects.&quot;, which lifts the block.</extracomment>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Opens the sign-in sheet first</source>
        <translation>Öffnet zuerst die Anmeldung</translation>
    </message>
</context>
<context>
    <name>ConnectionMessages</name>
    <message>
        <source>Create an account to connect.</source>
        <translation>Erstellen Sie ein Konto, um sich zu verbinden.</translation>
    </message>
    <message>
        <source>usque.exe not found next to tavrine.exe — reinstall from the release zip</source>
        <translation>usque.exe wurde nicht neben tavrine.exe gefunden – installieren Sie neu aus dem ZIP-Archiv der Version</translation>
    </message>
    <message>
        <source>Connection lost. Kill switch active.</source>
        <translation>Verbindung verloren. Kill Switch aktiv.</translation>
    </message>
    <message>
        <source>Traffic could not be routed through the tunnel: %1</source>
        <translation>Der Datenverkehr konnte nicht durch den Tunnel geleitet werden: %1</translation>
    </message>
    <message>
        <source>Traffic is still blocked: %1</source>
        <translation>Der Datenverkehr ist weiterhin gesperrt: %1</translation>
    </message>
    <message>
        <source>Names are not resolved through the tunnel: %1</source>
        <translation>Namen werden nicht über den Tunnel aufgelöst: %1</translation>
    </message>
    <message>
        <source>the tunnel&apos;s network adapter did not appear</source>
        <translation>der Netzwerkadapter des Tunnels ist nicht erschienen</translation>
    </message>
    <message>
        <source>usque.exe not found next to tavrine.exe</source>
        <translation>usque.exe wurde nicht neben tavrine.exe gefunden</translation>
    </message>
    <message>
        <source>WARP MASQUE registration failed: %1</source>
        <translation>Registrierung bei WARP MASQUE fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>no answer within %1 seconds</source>
        <translation>keine Antwort innerhalb von %1 Sekunden</translation>
    </message>
    <message>
        <source>MASQUE TUN requires administrator. Run Tavrine as admin.</source>
        <translation>MASQUE TUN erfordert Administratorrechte. Führen Sie Tavrine als Administrator aus.</translation>
    </message>
    <message>
        <source>usque exited early (code %1): %2</source>
        <translation>usque wurde vorzeitig beendet (Code %1): %2</translation>
    </message>
    <message>
        <source>usque exited early (code %1)</source>
        <translation>usque wurde vorzeitig beendet (Code %1)</translation>
    </message>
    <message>
        <source>Exception: %1</source>
        <translation>Fehler: %1</translation>
    </message>
    <message>
        <source>routes of an earlier tunnel could not be removed: %1</source>
        <translation>Routen eines früheren Tunnels konnten nicht entfernt werden: %1</translation>
    </message>
    <message>
        <source>the tunnel&apos;s peer could not be kept outside it: %1</source>
        <translation>die Gegenstelle des Tunnels konnte nicht außerhalb von ihm gehalten werden: %1</translation>
    </message>
    <message>
        <source>the tunnel carries neither IPv4 nor IPv6</source>
        <translation>der Tunnel überträgt weder IPv4 noch IPv6</translation>
    </message>
    <message>
        <source>traffic could not be routed into the tunnel: %1; nor blocked: %2</source>
        <translation>der Datenverkehr konnte weder in den Tunnel geleitet werden: %1; noch gesperrt: %2</translation>
    </message>
    <message>
        <source>Another program holds the routes this tunnel needs: traffic to %1 leaves through %2, not through the tunnel.</source>
        <translation>Ein anderes Programm belegt die Routen, die dieser Tunnel braucht: Datenverkehr zu %1 geht über %2 hinaus, nicht durch den Tunnel.</translation>
    </message>
    <message>
        <source>traffic to %1 has no route into the tunnel</source>
        <translation>Datenverkehr zu %1 hat keine Route in den Tunnel</translation>
    </message>
    <message>
        <source>The Tavrine VPN service is not running, so nothing can connect. Start it with “sudo systemctl start tavrine”, or install Tavrine VPN again.</source>
        <translation>Der Dienst von Tavrine VPN läuft nicht, daher kann keine Verbindung hergestellt werden. Starten Sie ihn mit „sudo systemctl start tavrine“ oder installieren Sie Tavrine VPN erneut.</translation>
    </message>
    <message>
        <source>The caller could not be identified.</source>
        <translation>Der Aufrufer konnte nicht ermittelt werden.</translation>
    </message>
    <message>
        <source>Not allowed: %1.</source>
        <translation>Nicht erlaubt: %1.</translation>
    </message>
    <message>
        <source>The service is stopping.</source>
        <translation>Der Dienst wird beendet.</translation>
    </message>
    <message>
        <source>Traffic is not being blocked: %1</source>
        <translation>Der Datenverkehr wird nicht gesperrt: %1</translation>
    </message>
    <message>
        <source>Another program removed the kill switch&apos;s block; it has been put back.</source>
        <translation>Ein anderes Programm hat die Sperre des Kill Switch entfernt; sie wurde wiederhergestellt.</translation>
    </message>
    <message>
        <source>the system&apos;s authority (polkit) did not answer: %1</source>
        <translation>die Autorisierungsstelle des Systems (polkit) hat nicht geantwortet: %1</translation>
    </message>
    <message>
        <source>the system asks for authentication first</source>
        <translation>das System verlangt zuerst eine Authentifizierung</translation>
    </message>
    <message>
        <source>the system did not allow it</source>
        <translation>das System hat es nicht erlaubt</translation>
    </message>
    <message>
        <source>Connection lost. Traffic is not being blocked.</source>
        <translation>Verbindung verloren. Der Datenverkehr wird nicht gesperrt.</translation>
    </message>
    <message>
        <source>The Tavrine VPN service is not running, so nothing can connect. Start the “Tavrine VPN” service in Services, or install Tavrine VPN again.</source>
        <translation>Der Dienst von Tavrine VPN läuft nicht, daher kann keine Verbindung hergestellt werden. Starten Sie den Dienst „Tavrine VPN“ unter „Dienste“ oder installieren Sie Tavrine VPN erneut.</translation>
    </message>
    <message>
        <source>The service did not answer in time.</source>
        <translation>Der Dienst hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>the caller is not logged on at this computer</source>
        <translation>der Aufrufer ist nicht an diesem Computer angemeldet</translation>
    </message>
</context>
<context>
    <name>ConnectionState</name>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbindung wird hergestellt</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>Verbindung wird getrennt</translation>
    </message>
    <message>
        <source>Blocked: connection lost, kill switch active</source>
        <translation>Gesperrt: Verbindung verloren, Kill Switch aktiv</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Getrennt</translation>
    </message>
    <message>
        <source>CONNECTED</source>
        <extracomment>The state chip, in capitals.</extracomment>
        <translation>VERBUNDEN</translation>
    </message>
    <message>
        <source>CONNECTING</source>
        <translation>VERBINDET</translation>
    </message>
    <message>
        <source>DISCONNECTED</source>
        <translation>GETRENNT</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbinde …</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Trenne …</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>Verbunden mit %1</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Verbindung mit %1 wird hergestellt</translation>
    </message>
</context>
<context>
    <name>DeviceActionsSheet</name>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Remove Device</source>
        <translation>Gerät entfernen</translation>
    </message>
</context>
<context>
    <name>DeviceNameLine</name>
    <message>
        <source>THIS</source>
        <translation>DIESES</translation>
    </message>
</context>
<context>
    <name>DeviceRemoveDialog</name>
    <message>
        <source>Remove Device</source>
        <translation>Gerät entfernen</translation>
    </message>
    <message>
        <source>This device will be logged out and need to re-login.</source>
        <translation>Dieses Gerät wird abgemeldet und muss sich neu anmelden.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>DeviceRenameDialog</name>
    <message>
        <source>Rename Device</source>
        <translation>Gerät umbenennen</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>DeviceTile</name>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>Rename this device or remove it</source>
        <translation>Dieses Gerät umbenennen oder entfernen</translation>
    </message>
</context>
<context>
    <name>DevicesList</name>
    <message>
        <source>LINKED DEVICES</source>
        <translation>VERKNÜPFTE GERÄTE</translation>
    </message>
    <message>
        <source>Each device gets a fun name for easy identification. Tap a name to rename it. Your 16-digit Account ID is shared across all linked devices.</source>
        <translation>Jedes Gerät bekommt einen lustigen Namen, damit Sie es leicht wiedererkennen. Tippen Sie auf einen Namen, um ihn zu ändern. Ihre 16-stellige Konto-ID gilt für alle verknüpften Geräte.</translation>
    </message>
</context>
<context>
    <name>DevicesScreen</name>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>This Device</source>
        <extracomment>The name this machine&apos;s row always shows in the devices list.</extracomment>
        <translation>Dieses Gerät</translation>
    </message>
    <message>
        <source>Failed to load devices</source>
        <translation>Die Geräte konnten nicht geladen werden</translation>
    </message>
    <message>
        <source>Device removed</source>
        <translation>Gerät entfernt</translation>
    </message>
    <message>
        <source>Failed to remove device</source>
        <translation>Das Gerät konnte nicht entfernt werden</translation>
    </message>
    <message>
        <source>%1 of %2 devices</source>
        <extracomment>The devices page&apos;s summary: how many devices are linked out of the most an account may link.</extracomment>
        <translation>%1 von %2 Geräten</translation>
    </message>
    <message numerus="yes">
        <source>%n left</source>
        <extracomment>How many more devices may be linked.</extracomment>
        <translation>
            <numerusform>noch %n frei</numerusform>
            <numerusform>noch %n frei</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 left</source>
        <extracomment>The account is over its limit of devices: %1 is how far, as a negative number (&quot;-1&quot;).</extracomment>
        <translation>%1 frei</translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Locations</source>
        <translation>Standorte</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>InstanceMessages</name>
    <message>
        <source>Not signed in. Open Tavrine VPN and sign in first.</source>
        <translation>Nicht angemeldet. Öffnen Sie Tavrine VPN und melden Sie sich zuerst an.</translation>
    </message>
    <message>
        <source>Tavrine VPN is shutting down.</source>
        <translation>Tavrine VPN wird beendet.</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;.</source>
        <translation>Unbekannter Befehl „%1“.</translation>
    </message>
    <message>
        <source>Unknown location &quot;%1&quot;. &quot;tavrine locations&quot; lists them.</source>
        <translation>Unbekannter Standort „%1“. „tavrine locations“ listet sie auf.</translation>
    </message>
    <message>
        <source>The tunnel did not come up in time.</source>
        <translation>Der Tunnel wurde nicht rechtzeitig aufgebaut.</translation>
    </message>
    <message>
        <source>The tunnel did not come up.</source>
        <translation>Der Tunnel wurde nicht aufgebaut.</translation>
    </message>
    <message>
        <source>The tunnel did not come down in time.</source>
        <translation>Der Tunnel wurde nicht rechtzeitig abgebaut.</translation>
    </message>
    <message>
        <source>The request could not be read.</source>
        <translation>Die Anfrage konnte nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>KillSwitchMessages</name>
    <message>
        <source>Block traffic if VPN drops</source>
        <translation>Datenverkehr sperren, wenn das VPN abbricht</translation>
    </message>
    <message>
        <source>Not blocking: no firewall rights</source>
        <translation>Keine Sperre: keine Firewall-Rechte</translation>
    </message>
    <message>
        <source>Traffic is not being blocked: %1</source>
        <translation>Der Datenverkehr wird nicht gesperrt: %1</translation>
    </message>
    <message>
        <source>Traffic was still blocked from an earlier run; the block has been lifted.</source>
        <translation>Der Datenverkehr war noch von einem früheren Lauf gesperrt; die Sperre wurde aufgehoben.</translation>
    </message>
    <message>
        <source>Tavrine is not running as administrator.</source>
        <translation>Tavrine läuft nicht als Administrator.</translation>
    </message>
    <message>
        <source>the Windows firewall refused the change (0x%1)</source>
        <translation>die Windows-Firewall hat die Änderung abgelehnt (0x%1)</translation>
    </message>
    <message>
        <source>the tunnel&apos;s DNS could not be set: %1</source>
        <translation>das DNS des Tunnels konnte nicht eingestellt werden: %1</translation>
    </message>
    <message>
        <source>the tunnel&apos;s IPv6 DNS could not be set: %1</source>
        <translation>das IPv6-DNS des Tunnels konnte nicht eingestellt werden: %1</translation>
    </message>
    <message>
        <source>This system has no cgroup v2 hierarchy, so while traffic is blocked the VPN server&apos;s address stays reachable for every program on this computer, not only for the tunnel client. Everything else is blocked.</source>
        <translation>Dieses System hat keine cgroup-v2-Hierarchie. Solange der Datenverkehr gesperrt ist, bleibt die Adresse des VPN-Servers daher für jedes Programm auf diesem Computer erreichbar, nicht nur für den Tunnel-Client. Alles andere ist gesperrt.</translation>
    </message>
    <message>
        <source>Tavrine has no network-administrator rights here.</source>
        <translation>Tavrine hat hier keine Rechte zur Netzwerkverwaltung.</translation>
    </message>
    <message>
        <source>the Windows firewall could not be reached (0x%1)</source>
        <translation>die Windows-Firewall war nicht erreichbar (0x%1)</translation>
    </message>
    <message>
        <source>the tunnel&apos;s network adapter (%1) was not found, so the block could not let the tunnel through</source>
        <translation>der Netzwerkadapter des Tunnels (%1) wurde nicht gefunden, daher konnte die Sperre den Tunnel nicht durchlassen</translation>
    </message>
    <message>
        <source>the Windows firewall could not identify the tunnel client %1 (0x%2), so the block could not let it through</source>
        <translation>die Windows-Firewall konnte den Tunnel-Client %1 nicht erkennen (0x%2), daher konnte die Sperre ihn nicht durchlassen</translation>
    </message>
    <message>
        <source>too many routes inside %1 to keep them reachable</source>
        <translation>zu viele Routen innerhalb von %1, um sie erreichbar zu halten</translation>
    </message>
    <message>
        <source>the tunnel&apos;s DNS could not be set: its network adapter (%1) was not found</source>
        <translation>das DNS des Tunnels konnte nicht eingestellt werden: sein Netzwerkadapter (%1) wurde nicht gefunden</translation>
    </message>
</context>
<context>
    <name>LegalPage</name>
    <message>
        <source>This document is available in English only.</source>
        <translation>Dieses Dokument gibt es nur auf Englisch.</translation>
    </message>
    <message>
        <source>Scroll up and down</source>
        <translation>Nach oben und unten scrollen</translation>
    </message>
</context>
<context>
    <name>LocationList</name>
    <message>
        <source>ALL LOCATIONS</source>
        <translation>ALLE STANDORTE</translation>
    </message>
</context>
<context>
    <name>LocationPicker</name>
    <message>
        <source>SWITCH LOCATION</source>
        <translation>STANDORT WECHSELN</translation>
    </message>
    <message>
        <source>WILL RECONNECT</source>
        <translation>VERBINDET NEU</translation>
    </message>
    <message>
        <source>Switch Location</source>
        <translation>Standort wechseln</translation>
    </message>
</context>
<context>
    <name>LocationRow</name>
    <message>
        <source>Makes this the exit location; a connected tunnel moves to it</source>
        <translation>Macht dies zum Ausgangsstandort; ein verbundener Tunnel wechselt dorthin</translation>
    </message>
</context>
<context>
    <name>LocationSelector</name>
    <message>
        <source>Switch Location: %1</source>
        <translation>Standort wechseln: %1</translation>
    </message>
    <message>
        <source>Select a server</source>
        <translation>Server auswählen</translation>
    </message>
    <message>
        <source>Switch Location</source>
        <translation>Standort wechseln</translation>
    </message>
    <message>
        <source>Opens the list of locations</source>
        <translation>Öffnet die Liste der Standorte</translation>
    </message>
</context>
<context>
    <name>Maintenance</name>
    <message>
        <source>Remove every user&apos;s Launch at Login entry (the uninstaller runs this).</source>
        <translation>Den Eintrag „Beim Anmelden starten“ aller Benutzer entfernen (das Deinstallationsprogramm ruft dies auf).</translation>
    </message>
    <message>
        <source>No Launch at Login entry of Tavrine VPN is left.</source>
        <translation>Es ist kein Eintrag „Beim Anmelden starten“ von Tavrine VPN mehr vorhanden.</translation>
    </message>
    <message>
        <source>A Launch at Login entry could not be removed.</source>
        <translation>Ein Eintrag „Beim Anmelden starten“ konnte nicht entfernt werden.</translation>
    </message>
</context>
<context>
    <name>MapCard</name>
    <message>
        <source>EXIT NODE</source>
        <translation>AUSGANGSKNOTEN</translation>
    </message>
    <message>
        <source>None selected</source>
        <translation>Keiner gewählt</translation>
    </message>
    <message>
        <source>World map</source>
        <translation>Weltkarte</translation>
    </message>
    <message>
        <source>Makes this the exit location without connecting</source>
        <translation>Macht dies zum Ausgangsstandort, ohne zu verbinden</translation>
    </message>
</context>
<context>
    <name>Notifications</name>
    <message>
        <source>Connection restored</source>
        <translation>Verbindung wiederhergestellt</translation>
    </message>
    <message>
        <source>The tunnel was lost and the kill switch restarted it.</source>
        <translation>Der Tunnel war weg, und der Kill Switch hat ihn neu gestartet.</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Verbindung verloren</translation>
    </message>
    <message>
        <source>Connection lost. Kill switch active.</source>
        <translation>Verbindung verloren. Kill Switch aktiv.</translation>
    </message>
    <message>
        <source>The tunnel was lost and the kill switch is off, so it was not restarted. Your traffic no longer goes through Tavrine VPN.</source>
        <translation>Der Tunnel war weg, und da der Kill Switch aus ist, wurde er nicht neu gestartet. Ihr Datenverkehr läuft nicht mehr über Tavrine VPN.</translation>
    </message>
    <message>
        <source>Update available</source>
        <extracomment>%1 is the release, &quot;Build 46&quot;.</extracomment>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>%1 of Tavrine VPN is ready. Open Settings to update.</source>
        <translation>%1 von Tavrine VPN ist bereit. Öffnen Sie die Einstellungen, um zu aktualisieren.</translation>
    </message>
    <message>
        <source>The tunnel was lost and could not be restarted, and traffic is not being blocked. Your traffic no longer goes through Tavrine VPN.</source>
        <translation>Der Tunnel war weg und ließ sich nicht neu starten, und der Datenverkehr wird nicht gesperrt. Ihr Datenverkehr läuft nicht mehr über Tavrine VPN.</translation>
    </message>
</context>
<context>
    <name>PageScrollView</name>
    <message>
        <source>Scroll up and down</source>
        <translation>Nach oben und unten scrollen</translation>
    </message>
    <message>
        <source>Scroll sideways</source>
        <translation>Seitwärts scrollen</translation>
    </message>
</context>
<context>
    <name>PickerRow</name>
    <message>
        <source>Connects through this location</source>
        <translation>Verbindet über diesen Standort</translation>
    </message>
</context>
<context>
    <name>PinDialog</name>
    <message>
        <source>Set a 4-digit PIN</source>
        <translation>4-stellige PIN festlegen</translation>
    </message>
    <message>
        <source>PIN</source>
        <translation>PIN</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>PrivacyScreen</name>
    <message>
        <source>Privacy Policy</source>
        <translation>Datenschutzerklärung</translation>
    </message>
</context>
<context>
    <name>SandboxStrip</name>
    <message>
        <source>SANDBOX BUILD · LOCAL TEST BACKEND</source>
        <translation>SANDBOX-BUILD · LOKALES TEST-BACKEND</translation>
    </message>
</context>
<context>
    <name>ServersScreen</name>
    <message>
        <source>LOCATIONS</source>
        <translation>STANDORTE</translation>
    </message>
    <message numerus="yes">
        <source>All %n locations available</source>
        <translation>
            <numerusform>%n Standort verfügbar</numerusform>
            <numerusform>Alle %n Standorte verfügbar</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>English</source>
        <extracomment>The name of the language in itself: keep it as it is.</extracomment>
        <translation>English</translation>
    </message>
    <message>
        <source>Deutsch</source>
        <extracomment>The name of the language in itself: keep it as it is.</extracomment>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Français</source>
        <extracomment>The name of the language in itself: keep it as it is.</extracomment>
        <translation>Français</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Sicherheit</translation>
    </message>
    <message>
        <source>Kill Switch</source>
        <translation>Kill Switch</translation>
    </message>
    <message>
        <source>Auto-Connect</source>
        <translation>Automatisch verbinden</translation>
    </message>
    <message>
        <source>Connect on app launch</source>
        <translation>Beim Start der App verbinden</translation>
    </message>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Launch at Login</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message>
        <source>Start in the tray when you log in</source>
        <translation>Nach dem Anmelden im Infobereich starten</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Erscheinungsbild</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>MASQUE over HTTP/3</source>
        <translation>MASQUE über HTTP/3</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>Verschlüsselung</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation>Konto erstellen</translation>
    </message>
    <message>
        <source>Account Details</source>
        <translation>Kontodetails</translation>
    </message>
    <message>
        <source>Manage Devices</source>
        <translation>Geräte verwalten</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Report a Bug</source>
        <translation>Fehler melden</translation>
    </message>
    <message>
        <source>Open Log Folder</source>
        <translation>Protokollordner öffnen</translation>
    </message>
    <message>
        <source>Send a Suggestion</source>
        <translation>Vorschlag senden</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>Nutzungsbedingungen</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Datenschutzerklärung</translation>
    </message>
    <message>
        <source>You are on the latest version (%1)</source>
        <translation>Sie haben die neueste Version (%1)</translation>
    </message>
    <message>
        <source>%1 · Update</source>
        <extracomment>The Version row while a newer release is known: %1 is the running version, &quot;1.0.0 (45)&quot;.</extracomment>
        <translation>%1 · Update</translation>
    </message>
    <message>
        <source>Account created. ID: %1</source>
        <translation>Konto erstellt. ID: %1</translation>
    </message>
    <message>
        <source>Could not open download — %1</source>
        <translation>Download konnte nicht geöffnet werden – %1</translation>
    </message>
    <message>
        <source>Could not change Launch at Login</source>
        <translation>„Beim Anmelden starten“ konnte nicht geändert werden</translation>
    </message>
    <message>
        <source>Asks for a new 4-digit PIN</source>
        <translation>Fragt nach einer neuen 4-stelligen PIN</translation>
    </message>
    <message>
        <source>Asks before signing out and disconnecting</source>
        <translation>Fragt nach, bevor abgemeldet und getrennt wird</translation>
    </message>
    <message>
        <source>Opens your mail program with a prepared message</source>
        <translation>Öffnet Ihr E-Mail-Programm mit einer vorbereiteten Nachricht</translation>
    </message>
    <message>
        <source>Opens the folder in your file manager</source>
        <translation>Öffnet den Ordner in Ihrer Dateiverwaltung</translation>
    </message>
    <message>
        <source>DNS</source>
        <translation>DNS</translation>
    </message>
</context>
<context>
    <name>SignInForm</name>
    <message>
        <source>4-digit PIN</source>
        <translation>4-stellige PIN</translation>
    </message>
    <message>
        <source>Account ID</source>
        <translation>Konto-ID</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>Wird ausgeführt</translation>
    </message>
</context>
<context>
    <name>SignInSheet</name>
    <message>
        <source>Welcome Back</source>
        <translation>Willkommen zurück</translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation>Konto erstellen</translation>
    </message>
    <message>
        <source>Enter your Account ID and PIN</source>
        <translation>Geben Sie Ihre Konto-ID und PIN ein</translation>
    </message>
    <message>
        <source>Set a 4-digit PIN to secure your connection</source>
        <translation>Legen Sie eine 4-stellige PIN fest, um Ihre Verbindung zu schützen</translation>
    </message>
    <message>
        <source>Login &amp; Connect</source>
        <translation>Anmelden &amp; verbinden</translation>
    </message>
    <message>
        <source>Create &amp; Connect</source>
        <translation>Erstellen &amp; verbinden</translation>
    </message>
    <message>
        <source>Don&apos;t have an account? Create one</source>
        <translation>Noch kein Konto? Jetzt erstellen</translation>
    </message>
    <message>
        <source>I already have an account</source>
        <translation>Ich habe bereits ein Konto</translation>
    </message>
    <message>
        <source>Invalid Account ID or PIN</source>
        <translation>Konto-ID oder PIN ungültig</translation>
    </message>
    <message>
        <source>Failed to create account</source>
        <translation>Das Konto konnte nicht erstellt werden</translation>
    </message>
</context>
<context>
    <name>SignOutDialog</name>
    <message>
        <source>Sign Out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>You will be signed out and disconnected.</source>
        <translation>Sie werden abgemeldet und die Verbindung wird getrennt.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>Spinner</name>
    <message>
        <source>Working</source>
        <translation>Wird ausgeführt</translation>
    </message>
</context>
<context>
    <name>StateChip</name>
    <message>
        <source>Connection state</source>
        <translation>Verbindungsstatus</translation>
    </message>
</context>
<context>
    <name>StatsCard</name>
    <message>
        <source>UPLOAD</source>
        <translation>UPLOAD</translation>
    </message>
    <message>
        <source>DOWNLOAD</source>
        <translation>DOWNLOAD</translation>
    </message>
    <message>
        <source>DURATION</source>
        <translation>DAUER</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A figure&apos;s name for a screen reader: what it counts, then the figure.</extracomment>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>SupportMail</name>
    <message>
        <source>Tavrine VPN — Bug report</source>
        <translation>Tavrine VPN – Fehlerbericht</translation>
    </message>
    <message>
        <source>Tavrine VPN — Suggestion</source>
        <translation>Tavrine VPN – Vorschlag</translation>
    </message>
    <message>
        <source>Your suggestion:</source>
        <translation>Ihr Vorschlag:</translation>
    </message>
    <message>
        <source>Describe the bug:


Steps to reproduce:


Device / app version: 

Logs to attach (they hold no passwords, PINs or keys):
%1
%2
</source>
        <extracomment>A mail&apos;s body for the user to fill in; %1 and %2 are the two log files to attach.</extracomment>
        <translation>Beschreiben Sie den Fehler:


Schritte zum Nachstellen:


Gerät / App-Version: 

Anzuhängende Protokolle (sie enthalten keine Passwörter, PINs oder Schlüssel):
%1
%2
</translation>
    </message>
</context>
<context>
    <name>TOSScreen</name>
    <message>
        <source>Terms of Service</source>
        <translation>Nutzungsbedingungen</translation>
    </message>
</context>
<context>
    <name>Tray</name>
    <message>
        <source>none selected</source>
        <translation>keiner gewählt</translation>
    </message>
    <message>
        <source>Location: %1</source>
        <translation>Standort: %1</translation>
    </message>
    <message>
        <source>Tavrine VPN
%1 · %2</source>
        <extracomment>The tray icon&apos;s tooltip: the product&apos;s name, then the state and the location.</extracomment>
        <translation>Tavrine VPN
%1 · %2</translation>
    </message>
    <message>
        <source>Show Tavrine VPN</source>
        <translation>Tavrine VPN anzeigen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Tavrine VPN is still running</source>
        <translation>Tavrine VPN läuft weiter</translation>
    </message>
    <message>
        <source>The tunnel stays up while the window is closed. Choose Quit in the tray menu to end Tavrine VPN.</source>
        <translation>Der Tunnel bleibt bestehen, während das Fenster geschlossen ist. Wählen Sie „Beenden“ im Menü des Infobereichs, um Tavrine VPN zu beenden.</translation>
    </message>
</context>
<context>
    <name>Units</name>
    <message>
        <source>%1 B</source>
        <translation>%1 B</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 KB</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 GB</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Update available</source>
        <translation>Update verfügbar</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
</context>
<context>
    <name>UpdateMessages</name>
    <message>
        <source>Version %1 (build %2) → %3

Install the latest release to stay current.</source>
        <extracomment>The &quot;Update available&quot; dialog: %1 the running version, %2 its build number, %3 the newer release (&quot;Build 46&quot;).</extracomment>
        <translation>Version %1 (Build %2) → %3

Installieren Sie die neueste Version, um aktuell zu bleiben.</translation>
    </message>
    <message>
        <source>GitHub returned %1</source>
        <translation>GitHub antwortete mit %1</translation>
    </message>
    <message>
        <source>Build %1</source>
        <translation>Build %1</translation>
    </message>
    <message>
        <source>Could not check for updates</source>
        <translation>Es konnte nicht nach Updates gesucht werden</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AccountCard</name>
    <message>
        <source>Account %1</source>
        <translation>Compte %1</translation>
    </message>
    <message>
        <source>Opens the account details</source>
        <translation>Ouvre les détails du compte</translation>
    </message>
</context>
<context>
    <name>AccountDevicesCard</name>
    <message>
        <source>Devices</source>
        <translation>Appareils</translation>
    </message>
    <message>
        <source>%1 of %2 devices</source>
        <translation>%1 appareils sur %2</translation>
    </message>
    <message>
        <source>This device</source>
        <translation>Cet appareil</translation>
    </message>
    <message>
        <source>Linked device</source>
        <translation>Appareil associé</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A device row for a screen reader: &quot;This device&quot; or &quot;Linked device&quot;, then its short ID.</extracomment>
        <translation>%1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>AccountEmptyView</name>
    <message>
        <source>No account</source>
        <translation>Aucun compte</translation>
    </message>
    <message>
        <source>Create one in Settings</source>
        <translation>Créez-en un dans les Réglages</translation>
    </message>
</context>
<context>
    <name>AccountIdCard</name>
    <message>
        <source>Account ID</source>
        <translation>Identifiant du compte</translation>
    </message>
    <message>
        <source>Copy Account ID</source>
        <translation>Copier l’identifiant du compte</translation>
    </message>
    <message>
        <source>Share this ID to add a second device</source>
        <translation>Utilisez cet identifiant pour ajouter un deuxième appareil</translation>
    </message>
</context>
<context>
    <name>AccountMessages</name>
    <message>
        <source>PIN must be exactly 4 digits</source>
        <translation>Le code PIN doit comporter exactement 4 chiffres</translation>
    </message>
    <message>
        <source>Too many attempts. Please wait a few minutes and try again.</source>
        <translation>Trop de tentatives. Patientez quelques minutes, puis réessayez.</translation>
    </message>
    <message>
        <source>Signed out. The saved sign-in could not be removed from the system&apos;s credential store.</source>
        <translation>Déconnecté du compte. L’identification enregistrée n’a pas pu être retirée du trousseau du système.</translation>
    </message>
    <message>
        <source>This device already has an account. Please login instead.</source>
        <translation>Cet appareil a déjà un compte. Connectez-vous plutôt à celui-ci.</translation>
    </message>
    <message>
        <source>Failed to create account.</source>
        <translation>Impossible de créer le compte.</translation>
    </message>
    <message>
        <source>Invalid Account ID or PIN</source>
        <translation>Identifiant de compte ou code PIN incorrect</translation>
    </message>
    <message>
        <source>Login failed. Check your connection.</source>
        <translation>Échec de la connexion au compte. Vérifiez votre connexion Internet.</translation>
    </message>
    <message>
        <source>Failed to create account. Check your connection.</source>
        <translation>Impossible de créer le compte. Vérifiez votre connexion Internet.</translation>
    </message>
</context>
<context>
    <name>AccountScreen</name>
    <message>
        <source>Account</source>
        <translation>Compte</translation>
    </message>
    <message>
        <source>Copied</source>
        <translation>Copié</translation>
    </message>
    <message>
        <source>Manage Devices</source>
        <translation>Gérer les appareils</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>Scroll up and down</source>
        <translation>Faire défiler vers le haut et le bas</translation>
    </message>
</context>
<context>
    <name>ApiMessages</name>
    <message>
        <source>Invalid credentials</source>
        <translation>Identifiants incorrects</translation>
    </message>
    <message>
        <source>Access denied</source>
        <translation>Accès refusé</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Introuvable</translation>
    </message>
    <message>
        <source>Too many requests. Try again later.</source>
        <translation>Trop de requêtes. Réessayez plus tard.</translation>
    </message>
    <message>
        <source>Request failed</source>
        <translation>La requête a échoué</translation>
    </message>
    <message>
        <source>Cannot reach Tavrine servers. The network may be blocking this route — retry in a moment.</source>
        <translation>Impossible de joindre les serveurs Tavrine. Le réseau bloque peut-être cet accès — réessayez dans un instant.</translation>
    </message>
    <message>
        <source>Network timeout. Check your connection and retry.</source>
        <translation>Délai réseau dépassé. Vérifiez votre connexion et réessayez.</translation>
    </message>
    <message>
        <source>Unknown Device</source>
        <translation>Appareil inconnu</translation>
    </message>
</context>
<context>
    <name>AppBar</name>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>ChoiceTile</name>
    <message>
        <source>Opens the list of choices</source>
        <translation>Ouvre la liste des choix</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A row&apos;s name for a screen reader: its title, then the option chosen.</extracomment>
        <translation>%1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>no location</source>
        <translation>aucun emplacement</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <extracomment>A location as the command line names it: its name, then its id in brackets.</extracomment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Connected to %1 for %2, %3 sent, %4 received</source>
        <extracomment>%1 the location, %2 how long (hours:minutes:seconds), %3 and %4 amounts of data.</extracomment>
        <translation>Connecté à %1 depuis %2, %3 envoyés, %4 reçus</translation>
    </message>
    <message>
        <source>Connecting to %1...</source>
        <translation>Connexion à %1…</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Déconnexion…</translation>
    </message>
    <message>
        <source>Disconnected. Not signed in.</source>
        <translation>Déconnecté. Aucun compte connecté.</translation>
    </message>
    <message>
        <source>Disconnected. Location: %1</source>
        <translation>Déconnecté. Emplacement&#xa0;: %1</translation>
    </message>
    <message>
        <source>See &quot;tavrine --help&quot;.</source>
        <translation>Voir «&#xa0;tavrine --help&#xa0;».</translation>
    </message>
    <message>
        <source>Print a command&apos;s answer as JSON, for scripts.</source>
        <translation>Afficher la réponse d’une commande en JSON, pour les scripts.</translation>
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
        <translation>Sans commande, la fenêtre s’ouvre, ou passe au premier plan si Tavrine VPN tourne déjà.
Une commande interroge Tavrine VPN en cours d’exécution et affiche sa réponse&#xa0;:
  status                  l’état de la connexion et l’emplacement
  connect [LOCATION-ID]   se connecter, à cet emplacement s’il est indiqué
  disconnect              se déconnecter
  locations               lister les emplacements, celui choisi marqué d’un *

Codes de sortie d’une commande&#xa0;:
  0  terminé&#xa0;; status&#xa0;: connecté
  1  refusé ou échoué (pas de compte, emplacement inconnu, pas de tunnel)
  2  mauvaise utilisation
  3  status&#xa0;: déconnecté
  4  status&#xa0;: connexion ou déconnexion en cours
  5  Tavrine VPN n’est pas lancé</translation>
    </message>
    <message>
        <source>status, connect [LOCATION-ID], disconnect or locations.</source>
        <translation>status, connect [LOCATION-ID], disconnect ou locations.</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>commande inconnue «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>too many arguments for &quot;%1&quot;</source>
        <translation>trop d’arguments pour «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Tavrine VPN desktop client</source>
        <translation>Client de bureau Tavrine VPN</translation>
    </message>
    <message>
        <source>Close the window after &lt;ms&gt; milliseconds (smoke tests).</source>
        <translation>Fermer la fenêtre après &lt;ms&gt; millisecondes (tests de fumée).</translation>
    </message>
    <message>
        <source>Close the window once its first frame is on screen (start-up benchmark, smoke tests).</source>
        <translation>Fermer la fenêtre dès que sa première image est affichée (mesure du démarrage, tests de fumée).</translation>
    </message>
    <message>
        <source>Start in the tray without showing the window (Launch at Login).</source>
        <translation>Démarrer dans la zone de notification sans afficher la fenêtre (Lancer à l’ouverture de session).</translation>
    </message>
    <message>
        <source>The Tavrine VPN service is not running. Start it with “sudo systemctl start tavrine”.</source>
        <translation>Le service Tavrine VPN n’est pas lancé. Démarrez-le avec «&#xa0;sudo systemctl start tavrine&#xa0;».</translation>
    </message>
    <message>
        <source>The Tavrine VPN service is not running. Start the “Tavrine VPN” service in Services.</source>
        <translation>Le service Tavrine VPN n’est pas lancé. Démarrez le service «&#xa0;Tavrine VPN&#xa0;» dans Services.</translation>
    </message>
</context>
<context>
    <name>ConnectTab</name>
    <message>
        <source>This computer&apos;s credential store did not save your sign-in, so it lasts only until Tavrine closes.</source>
        <translation>Le trousseau de cet ordinateur n’a pas enregistré votre identification&#xa0;: elle ne dure que jusqu’à la fermeture de Tavrine.</translation>
    </message>
    <message>
        <source>Traffic is blocked until the VPN connects.</source>
        <translation>Le trafic est bloqué jusqu’à la connexion du VPN.</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <extracomment>The button beside &quot;Traffic is blocked until the VPN connects.&quot;, which lifts the block.</extracomment>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Opens the sign-in sheet first</source>
        <translation>Ouvre d’abord l’identification</translation>
    </message>
</context>
<context>
    <name>ConnectionMessages</name>
    <message>
        <source>Create an account to connect.</source>
        <translation>Créez un compte pour vous connecter.</translation>
    </message>
    <message>
        <source>usque.exe not found next to tavrine.exe — reinstall from the release zip</source>
        <translation>usque.exe introuvable à côté de tavrine.exe — réinstallez à partir de l’archive ZIP de la version</translation>
    </message>
    <message>
        <source>Connection lost. Kill switch active.</source>
        <translation>Connexion perdue. Kill Switch actif.</translation>
    </message>
    <message>
        <source>Traffic could not be routed through the tunnel: %1</source>
        <translation>Le trafic n’a pas pu passer par le tunnel&#xa0;: %1</translation>
    </message>
    <message>
        <source>Traffic is still blocked: %1</source>
        <translation>Le trafic est toujours bloqué&#xa0;: %1</translation>
    </message>
    <message>
        <source>Names are not resolved through the tunnel: %1</source>
        <translation>Les noms ne sont pas résolus par le tunnel&#xa0;: %1</translation>
    </message>
    <message>
        <source>the tunnel&apos;s network adapter did not appear</source>
        <translation>l’adaptateur réseau du tunnel n’est pas apparu</translation>
    </message>
    <message>
        <source>usque.exe not found next to tavrine.exe</source>
        <translation>usque.exe introuvable à côté de tavrine.exe</translation>
    </message>
    <message>
        <source>WARP MASQUE registration failed: %1</source>
        <translation>Échec de l’enregistrement WARP MASQUE&#xa0;: %1</translation>
    </message>
    <message>
        <source>no answer within %1 seconds</source>
        <translation>aucune réponse en %1 secondes</translation>
    </message>
    <message>
        <source>MASQUE TUN requires administrator. Run Tavrine as admin.</source>
        <translation>MASQUE TUN exige les droits d’administrateur. Lancez Tavrine en tant qu’administrateur.</translation>
    </message>
    <message>
        <source>usque exited early (code %1): %2</source>
        <translation>usque s’est arrêté prématurément (code %1)&#xa0;: %2</translation>
    </message>
    <message>
        <source>usque exited early (code %1)</source>
        <translation>usque s’est arrêté prématurément (code %1)</translation>
    </message>
    <message>
        <source>Exception: %1</source>
        <translation>Erreur&#xa0;: %1</translation>
    </message>
    <message>
        <source>routes of an earlier tunnel could not be removed: %1</source>
        <translation>les routes d’un tunnel précédent n’ont pas pu être supprimées&#xa0;: %1</translation>
    </message>
    <message>
        <source>the tunnel&apos;s peer could not be kept outside it: %1</source>
        <translation>le pair du tunnel n’a pas pu être maintenu hors du tunnel&#xa0;: %1</translation>
    </message>
    <message>
        <source>the tunnel carries neither IPv4 nor IPv6</source>
        <translation>le tunnel ne transporte ni IPv4 ni IPv6</translation>
    </message>
    <message>
        <source>traffic could not be routed into the tunnel: %1; nor blocked: %2</source>
        <translation>le trafic n’a pu ni passer par le tunnel&#xa0;: %1&#xa0;; ni être bloqué&#xa0;: %2</translation>
    </message>
    <message>
        <source>Another program holds the routes this tunnel needs: traffic to %1 leaves through %2, not through the tunnel.</source>
        <translation>Un autre programme détient les routes dont ce tunnel a besoin&#xa0;: le trafic vers %1 sort par %2, et non par le tunnel.</translation>
    </message>
    <message>
        <source>traffic to %1 has no route into the tunnel</source>
        <translation>le trafic vers %1 n’a pas de route vers le tunnel</translation>
    </message>
    <message>
        <source>The Tavrine VPN service is not running, so nothing can connect. Start it with “sudo systemctl start tavrine”, or install Tavrine VPN again.</source>
        <translation>Le service Tavrine VPN n’est pas lancé&#xa0;; aucune connexion n’est donc possible. Démarrez-le avec «&#xa0;sudo systemctl start tavrine&#xa0;» ou réinstallez Tavrine VPN.</translation>
    </message>
    <message>
        <source>The caller could not be identified.</source>
        <translation>L’appelant n’a pas pu être identifié.</translation>
    </message>
    <message>
        <source>Not allowed: %1.</source>
        <translation>Non autorisé&#xa0;: %1.</translation>
    </message>
    <message>
        <source>The service is stopping.</source>
        <translation>Le service est en cours d’arrêt.</translation>
    </message>
    <message>
        <source>Traffic is not being blocked: %1</source>
        <translation>Le trafic n’est pas bloqué&#xa0;: %1</translation>
    </message>
    <message>
        <source>Another program removed the kill switch&apos;s block; it has been put back.</source>
        <translation>Un autre programme a retiré le blocage du Kill Switch&#xa0;; il a été rétabli.</translation>
    </message>
    <message>
        <source>the system&apos;s authority (polkit) did not answer: %1</source>
        <translation>l’autorité d’autorisation du système (polkit) n’a pas répondu&#xa0;: %1</translation>
    </message>
    <message>
        <source>the system asks for authentication first</source>
        <translation>le système demande d’abord une authentification</translation>
    </message>
    <message>
        <source>the system did not allow it</source>
        <translation>le système ne l’a pas autorisé</translation>
    </message>
    <message>
        <source>Connection lost. Traffic is not being blocked.</source>
        <translation>Connexion perdue. Le trafic n’est pas bloqué.</translation>
    </message>
    <message>
        <source>The Tavrine VPN service is not running, so nothing can connect. Start the “Tavrine VPN” service in Services, or install Tavrine VPN again.</source>
        <translation>Le service Tavrine VPN n’est pas lancé&#xa0;; aucune connexion n’est donc possible. Démarrez le service «&#xa0;Tavrine VPN&#xa0;» dans Services ou réinstallez Tavrine VPN.</translation>
    </message>
    <message>
        <source>The service did not answer in time.</source>
        <translation>Le service n’a pas répondu à temps.</translation>
    </message>
    <message>
        <source>the caller is not logged on at this computer</source>
        <translation>l’appelant n’a pas ouvert de session sur cet ordinateur</translation>
    </message>
</context>
<context>
    <name>ConnectionState</name>
    <message>
        <source>Connected</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Connexion en cours</translation>
    </message>
    <message>
        <source>Disconnecting</source>
        <translation>Déconnexion en cours</translation>
    </message>
    <message>
        <source>Blocked: connection lost, kill switch active</source>
        <translation>Bloqué&#xa0;: connexion perdue, Kill Switch actif</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Déconnecté</translation>
    </message>
    <message>
        <source>CONNECTED</source>
        <extracomment>The state chip, in capitals.</extracomment>
        <translation>CONNECTÉ</translation>
    </message>
    <message>
        <source>CONNECTING</source>
        <translation>CONNEXION</translation>
    </message>
    <message>
        <source>DISCONNECTED</source>
        <translation>DÉCONNECTÉ</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>Disconnecting...</source>
        <translation>Déconnexion…</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>Connecté à %1</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Connexion à %1 en cours</translation>
    </message>
</context>
<context>
    <name>DeviceActionsSheet</name>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>Remove Device</source>
        <translation>Retirer l’appareil</translation>
    </message>
</context>
<context>
    <name>DeviceNameLine</name>
    <message>
        <source>THIS</source>
        <translation>ACTUEL</translation>
    </message>
</context>
<context>
    <name>DeviceRemoveDialog</name>
    <message>
        <source>Remove Device</source>
        <translation>Retirer l’appareil</translation>
    </message>
    <message>
        <source>This device will be logged out and need to re-login.</source>
        <translation>Cet appareil sera déconnecté du compte et devra s’y reconnecter.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
</context>
<context>
    <name>DeviceRenameDialog</name>
    <message>
        <source>Rename Device</source>
        <translation>Renommer l’appareil</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Nom de l’appareil</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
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
        <translation>Renommer ou retirer cet appareil</translation>
    </message>
</context>
<context>
    <name>DevicesList</name>
    <message>
        <source>LINKED DEVICES</source>
        <translation>APPAREILS ASSOCIÉS</translation>
    </message>
    <message>
        <source>Each device gets a fun name for easy identification. Tap a name to rename it. Your 16-digit Account ID is shared across all linked devices.</source>
        <translation>Chaque appareil reçoit un nom amusant pour le reconnaître facilement. Touchez un nom pour le modifier. Votre identifiant de compte à 16 chiffres est commun à tous les appareils associés.</translation>
    </message>
</context>
<context>
    <name>DevicesScreen</name>
    <message>
        <source>Devices</source>
        <translation>Appareils</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>This Device</source>
        <extracomment>The name this machine&apos;s row always shows in the devices list.</extracomment>
        <translation>Cet appareil</translation>
    </message>
    <message>
        <source>Failed to load devices</source>
        <translation>Impossible de charger les appareils</translation>
    </message>
    <message>
        <source>Device removed</source>
        <translation>Appareil retiré</translation>
    </message>
    <message>
        <source>Failed to remove device</source>
        <translation>Impossible de retirer l’appareil</translation>
    </message>
    <message>
        <source>%1 of %2 devices</source>
        <extracomment>The devices page&apos;s summary: how many devices are linked out of the most an account may link.</extracomment>
        <translation>%1 appareils sur %2</translation>
    </message>
    <message numerus="yes">
        <source>%n left</source>
        <extracomment>How many more devices may be linked.</extracomment>
        <translation>
            <numerusform>%n restant</numerusform>
            <numerusform>%n restants</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 left</source>
        <extracomment>The account is over its limit of devices: %1 is how far, as a negative number (&quot;-1&quot;).</extracomment>
        <translation>%1 restant</translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>Connect</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Locations</source>
        <translation>Emplacements</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
</context>
<context>
    <name>InstanceMessages</name>
    <message>
        <source>Not signed in. Open Tavrine VPN and sign in first.</source>
        <translation>Aucun compte connecté. Ouvrez Tavrine VPN et connectez-vous d’abord à votre compte.</translation>
    </message>
    <message>
        <source>Tavrine VPN is shutting down.</source>
        <translation>Tavrine VPN est en train de se fermer.</translation>
    </message>
    <message>
        <source>Unknown command &quot;%1&quot;.</source>
        <translation>Commande inconnue «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>Unknown location &quot;%1&quot;. &quot;tavrine locations&quot; lists them.</source>
        <translation>Emplacement inconnu «&#xa0;%1&#xa0;». «&#xa0;tavrine locations&#xa0;» en donne la liste.</translation>
    </message>
    <message>
        <source>The tunnel did not come up in time.</source>
        <translation>Le tunnel ne s’est pas établi à temps.</translation>
    </message>
    <message>
        <source>The tunnel did not come up.</source>
        <translation>Le tunnel ne s’est pas établi.</translation>
    </message>
    <message>
        <source>The tunnel did not come down in time.</source>
        <translation>Le tunnel ne s’est pas fermé à temps.</translation>
    </message>
    <message>
        <source>The request could not be read.</source>
        <translation>La requête n’a pas pu être lue.</translation>
    </message>
</context>
<context>
    <name>KillSwitchMessages</name>
    <message>
        <source>Block traffic if VPN drops</source>
        <translation>Bloquer le trafic si le VPN se coupe</translation>
    </message>
    <message>
        <source>Not blocking: no firewall rights</source>
        <translation>Aucun blocage&#xa0;: pas de droits sur le pare-feu</translation>
    </message>
    <message>
        <source>Traffic is not being blocked: %1</source>
        <translation>Le trafic n’est pas bloqué&#xa0;: %1</translation>
    </message>
    <message>
        <source>Traffic was still blocked from an earlier run; the block has been lifted.</source>
        <translation>Le trafic était encore bloqué par une exécution précédente&#xa0;; le blocage a été levé.</translation>
    </message>
    <message>
        <source>Tavrine is not running as administrator.</source>
        <translation>Tavrine ne s’exécute pas en tant qu’administrateur.</translation>
    </message>
    <message>
        <source>the Windows firewall refused the change (0x%1)</source>
        <translation>le pare-feu Windows a refusé la modification (0x%1)</translation>
    </message>
    <message>
        <source>the tunnel&apos;s DNS could not be set: %1</source>
        <translation>le DNS du tunnel n’a pas pu être défini&#xa0;: %1</translation>
    </message>
    <message>
        <source>the tunnel&apos;s IPv6 DNS could not be set: %1</source>
        <translation>le DNS IPv6 du tunnel n’a pas pu être défini&#xa0;: %1</translation>
    </message>
    <message>
        <source>This system has no cgroup v2 hierarchy, so while traffic is blocked the VPN server&apos;s address stays reachable for every program on this computer, not only for the tunnel client. Everything else is blocked.</source>
        <translation>Ce système n’a pas de hiérarchie cgroup v2&#xa0;: tant que le trafic est bloqué, l’adresse du serveur VPN reste donc accessible à tous les programmes de cet ordinateur, et pas seulement au client du tunnel. Tout le reste est bloqué.</translation>
    </message>
    <message>
        <source>Tavrine has no network-administrator rights here.</source>
        <translation>Tavrine n’a pas ici les droits d’administration réseau.</translation>
    </message>
    <message>
        <source>the Windows firewall could not be reached (0x%1)</source>
        <translation>le pare-feu Windows n’a pas pu être joint (0x%1)</translation>
    </message>
    <message>
        <source>the tunnel&apos;s network adapter (%1) was not found, so the block could not let the tunnel through</source>
        <translation>l’adaptateur réseau du tunnel (%1) est introuvable, le blocage n’a donc pas pu laisser passer le tunnel</translation>
    </message>
    <message>
        <source>the Windows firewall could not identify the tunnel client %1 (0x%2), so the block could not let it through</source>
        <translation>le pare-feu Windows n’a pas pu identifier le client du tunnel %1 (0x%2), le blocage n’a donc pas pu le laisser passer</translation>
    </message>
    <message>
        <source>too many routes inside %1 to keep them reachable</source>
        <translation>trop de routes dans %1 pour les garder joignables</translation>
    </message>
    <message>
        <source>the tunnel&apos;s DNS could not be set: its network adapter (%1) was not found</source>
        <translation>le DNS du tunnel n’a pas pu être défini&#xa0;: son adaptateur réseau (%1) est introuvable</translation>
    </message>
</context>
<context>
    <name>LegalPage</name>
    <message>
        <source>This document is available in English only.</source>
        <translation>Ce document n’existe qu’en anglais.</translation>
    </message>
    <message>
        <source>Scroll up and down</source>
        <translation>Faire défiler vers le haut et le bas</translation>
    </message>
</context>
<context>
    <name>LocationList</name>
    <message>
        <source>ALL LOCATIONS</source>
        <translation>TOUS LES EMPLACEMENTS</translation>
    </message>
</context>
<context>
    <name>LocationPicker</name>
    <message>
        <source>SWITCH LOCATION</source>
        <translation>CHANGER D’EMPLACEMENT</translation>
    </message>
    <message>
        <source>WILL RECONNECT</source>
        <translation>RECONNEXION</translation>
    </message>
    <message>
        <source>Switch Location</source>
        <translation>Changer d’emplacement</translation>
    </message>
</context>
<context>
    <name>LocationRow</name>
    <message>
        <source>Makes this the exit location; a connected tunnel moves to it</source>
        <translation>En fait l’emplacement de sortie&#xa0;; un tunnel connecté s’y déplace</translation>
    </message>
</context>
<context>
    <name>LocationSelector</name>
    <message>
        <source>Switch Location: %1</source>
        <translation>Changer d’emplacement&#xa0;: %1</translation>
    </message>
    <message>
        <source>Select a server</source>
        <translation>Choisir un serveur</translation>
    </message>
    <message>
        <source>Switch Location</source>
        <translation>Changer d’emplacement</translation>
    </message>
    <message>
        <source>Opens the list of locations</source>
        <translation>Ouvre la liste des emplacements</translation>
    </message>
</context>
<context>
    <name>Maintenance</name>
    <message>
        <source>Remove every user&apos;s Launch at Login entry (the uninstaller runs this).</source>
        <translation>Supprimer l’entrée «&#xa0;Lancer à l’ouverture de session&#xa0;» de chaque utilisateur (le programme de désinstallation l’exécute).</translation>
    </message>
    <message>
        <source>No Launch at Login entry of Tavrine VPN is left.</source>
        <translation>Il ne reste aucune entrée «&#xa0;Lancer à l’ouverture de session&#xa0;» de Tavrine VPN.</translation>
    </message>
    <message>
        <source>A Launch at Login entry could not be removed.</source>
        <translation>Une entrée «&#xa0;Lancer à l’ouverture de session&#xa0;» n’a pas pu être supprimée.</translation>
    </message>
</context>
<context>
    <name>MapCard</name>
    <message>
        <source>EXIT NODE</source>
        <translation>NŒUD DE SORTIE</translation>
    </message>
    <message>
        <source>None selected</source>
        <translation>Aucun choisi</translation>
    </message>
    <message>
        <source>World map</source>
        <translation>Carte du monde</translation>
    </message>
    <message>
        <source>Makes this the exit location without connecting</source>
        <translation>En fait l’emplacement de sortie sans se connecter</translation>
    </message>
</context>
<context>
    <name>Notifications</name>
    <message>
        <source>Connection restored</source>
        <translation>Connexion rétablie</translation>
    </message>
    <message>
        <source>The tunnel was lost and the kill switch restarted it.</source>
        <translation>Le tunnel a été perdu et le Kill Switch l’a relancé.</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Connexion perdue</translation>
    </message>
    <message>
        <source>Connection lost. Kill switch active.</source>
        <translation>Connexion perdue. Kill Switch actif.</translation>
    </message>
    <message>
        <source>The tunnel was lost and the kill switch is off, so it was not restarted. Your traffic no longer goes through Tavrine VPN.</source>
        <translation>Le tunnel a été perdu et, le Kill Switch étant désactivé, il n’a pas été relancé. Votre trafic ne passe plus par Tavrine VPN.</translation>
    </message>
    <message>
        <source>Update available</source>
        <extracomment>%1 is the release, &quot;Build 46&quot;.</extracomment>
        <translation>Mise à jour disponible</translation>
    </message>
    <message>
        <source>%1 of Tavrine VPN is ready. Open Settings to update.</source>
        <translation>La %1 de Tavrine VPN est prête. Ouvrez les Réglages pour mettre à jour.</translation>
    </message>
    <message>
        <source>The tunnel was lost and could not be restarted, and traffic is not being blocked. Your traffic no longer goes through Tavrine VPN.</source>
        <translation>Le tunnel a été perdu et n’a pas pu être relancé, et le trafic n’est pas bloqué. Votre trafic ne passe plus par Tavrine VPN.</translation>
    </message>
</context>
<context>
    <name>PageScrollView</name>
    <message>
        <source>Scroll up and down</source>
        <translation>Faire défiler vers le haut et le bas</translation>
    </message>
    <message>
        <source>Scroll sideways</source>
        <translation>Faire défiler latéralement</translation>
    </message>
</context>
<context>
    <name>PickerRow</name>
    <message>
        <source>Connects through this location</source>
        <translation>Se connecte par cet emplacement</translation>
    </message>
</context>
<context>
    <name>PinDialog</name>
    <message>
        <source>Set a 4-digit PIN</source>
        <translation>Choisir un code PIN à 4 chiffres</translation>
    </message>
    <message>
        <source>PIN</source>
        <translation>Code PIN</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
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
        <translation>Politique de confidentialité</translation>
    </message>
</context>
<context>
    <name>SandboxStrip</name>
    <message>
        <source>SANDBOX BUILD · LOCAL TEST BACKEND</source>
        <translation>VERSION SANDBOX · SERVEUR DE TEST LOCAL</translation>
    </message>
</context>
<context>
    <name>ServersScreen</name>
    <message>
        <source>LOCATIONS</source>
        <translation>EMPLACEMENTS</translation>
    </message>
    <message numerus="yes">
        <source>All %n locations available</source>
        <translation>
            <numerusform>%n emplacement disponible</numerusform>
            <numerusform>Les %n emplacements sont disponibles</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>System</source>
        <translation>Système</translation>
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
        <translation>Clair</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Sombre</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Sécurité</translation>
    </message>
    <message>
        <source>Kill Switch</source>
        <translation>Kill Switch</translation>
    </message>
    <message>
        <source>Auto-Connect</source>
        <translation>Connexion automatique</translation>
    </message>
    <message>
        <source>Connect on app launch</source>
        <translation>Se connecter au lancement de l’app</translation>
    </message>
    <message>
        <source>App</source>
        <translation>App</translation>
    </message>
    <message>
        <source>Launch at Login</source>
        <translation>Lancer à l’ouverture de session</translation>
    </message>
    <message>
        <source>Start in the tray when you log in</source>
        <translation>Démarrer dans la zone de notification à l’ouverture de session</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Langue</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Apparence</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protocole</translation>
    </message>
    <message>
        <source>MASQUE over HTTP/3</source>
        <translation>MASQUE sur HTTP/3</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>Chiffrement</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Compte</translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation>Créer un compte</translation>
    </message>
    <message>
        <source>Account Details</source>
        <translation>Détails du compte</translation>
    </message>
    <message>
        <source>Manage Devices</source>
        <translation>Gérer les appareils</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>Mise à jour disponible</translation>
    </message>
    <message>
        <source>Check for Updates</source>
        <translation>Rechercher des mises à jour</translation>
    </message>
    <message>
        <source>Report a Bug</source>
        <translation>Signaler un bug</translation>
    </message>
    <message>
        <source>Open Log Folder</source>
        <translation>Ouvrir le dossier des journaux</translation>
    </message>
    <message>
        <source>Send a Suggestion</source>
        <translation>Envoyer une suggestion</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Assistance</translation>
    </message>
    <message>
        <source>Terms of Service</source>
        <translation>Conditions d’utilisation</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>Politique de confidentialité</translation>
    </message>
    <message>
        <source>You are on the latest version (%1)</source>
        <translation>Vous avez la dernière version (%1)</translation>
    </message>
    <message>
        <source>%1 · Update</source>
        <extracomment>The Version row while a newer release is known: %1 is the running version, &quot;1.0.0 (45)&quot;.</extracomment>
        <translation>%1 · Mise à jour</translation>
    </message>
    <message>
        <source>Account created. ID: %1</source>
        <translation>Compte créé. Identifiant&#xa0;: %1</translation>
    </message>
    <message>
        <source>Could not open download — %1</source>
        <translation>Impossible d’ouvrir le téléchargement — %1</translation>
    </message>
    <message>
        <source>Could not change Launch at Login</source>
        <translation>Impossible de modifier «&#xa0;Lancer à l’ouverture de session&#xa0;»</translation>
    </message>
    <message>
        <source>Asks for a new 4-digit PIN</source>
        <translation>Demande un nouveau code PIN à 4 chiffres</translation>
    </message>
    <message>
        <source>Asks before signing out and disconnecting</source>
        <translation>Demande confirmation avant de se déconnecter du compte et du VPN</translation>
    </message>
    <message>
        <source>Opens your mail program with a prepared message</source>
        <translation>Ouvre votre messagerie avec un message préparé</translation>
    </message>
    <message>
        <source>Opens the folder in your file manager</source>
        <translation>Ouvre le dossier dans votre gestionnaire de fichiers</translation>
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
        <translation>Code PIN à 4 chiffres</translation>
    </message>
    <message>
        <source>Account ID</source>
        <translation>Identifiant du compte</translation>
    </message>
    <message>
        <source>Working</source>
        <translation>En cours</translation>
    </message>
</context>
<context>
    <name>SignInSheet</name>
    <message>
        <source>Welcome Back</source>
        <translation>Bon retour</translation>
    </message>
    <message>
        <source>Create Account</source>
        <translation>Créer un compte</translation>
    </message>
    <message>
        <source>Enter your Account ID and PIN</source>
        <translation>Saisissez votre identifiant de compte et votre code PIN</translation>
    </message>
    <message>
        <source>Set a 4-digit PIN to secure your connection</source>
        <translation>Choisissez un code PIN à 4 chiffres pour protéger votre connexion</translation>
    </message>
    <message>
        <source>Login &amp; Connect</source>
        <translation>Se connecter au compte et au VPN</translation>
    </message>
    <message>
        <source>Create &amp; Connect</source>
        <translation>Créer et se connecter</translation>
    </message>
    <message>
        <source>Don&apos;t have an account? Create one</source>
        <translation>Pas encore de compte&#xa0;? Créez-en un</translation>
    </message>
    <message>
        <source>I already have an account</source>
        <translation>J’ai déjà un compte</translation>
    </message>
    <message>
        <source>Invalid Account ID or PIN</source>
        <translation>Identifiant de compte ou code PIN incorrect</translation>
    </message>
    <message>
        <source>Failed to create account</source>
        <translation>Impossible de créer le compte</translation>
    </message>
</context>
<context>
    <name>SignOutDialog</name>
    <message>
        <source>Sign Out</source>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>You will be signed out and disconnected.</source>
        <translation>Vous serez déconnecté de votre compte et du VPN.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>Spinner</name>
    <message>
        <source>Working</source>
        <translation>En cours</translation>
    </message>
</context>
<context>
    <name>StateChip</name>
    <message>
        <source>Connection state</source>
        <translation>État de la connexion</translation>
    </message>
</context>
<context>
    <name>StatsCard</name>
    <message>
        <source>UPLOAD</source>
        <translation>ENVOI</translation>
    </message>
    <message>
        <source>DOWNLOAD</source>
        <translation>RÉCEPTION</translation>
    </message>
    <message>
        <source>DURATION</source>
        <translation>DURÉE</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A figure&apos;s name for a screen reader: what it counts, then the figure.</extracomment>
        <translation>%1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>SupportMail</name>
    <message>
        <source>Tavrine VPN — Bug report</source>
        <translation>Tavrine VPN — Signalement de bug</translation>
    </message>
    <message>
        <source>Tavrine VPN — Suggestion</source>
        <translation>Tavrine VPN — Suggestion</translation>
    </message>
    <message>
        <source>Your suggestion:</source>
        <translation>Votre suggestion&#xa0;:</translation>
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
        <translation>Décrivez le bug&#xa0;:


Étapes pour le reproduire&#xa0;:


Appareil / version de l’app&#xa0;: 

Journaux à joindre (ils ne contiennent ni mot de passe, ni code PIN, ni clé)&#xa0;:
%1
%2
</translation>
    </message>
</context>
<context>
    <name>TOSScreen</name>
    <message>
        <source>Terms of Service</source>
        <translation>Conditions d’utilisation</translation>
    </message>
</context>
<context>
    <name>Tray</name>
    <message>
        <source>none selected</source>
        <translation>aucun choisi</translation>
    </message>
    <message>
        <source>Location: %1</source>
        <translation>Emplacement&#xa0;: %1</translation>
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
        <translation>Afficher Tavrine VPN</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Tavrine VPN is still running</source>
        <translation>Tavrine VPN est toujours actif</translation>
    </message>
    <message>
        <source>The tunnel stays up while the window is closed. Choose Quit in the tray menu to end Tavrine VPN.</source>
        <translation>Le tunnel reste actif pendant que la fenêtre est fermée. Choisissez «&#xa0;Quitter&#xa0;» dans le menu de la zone de notification pour fermer Tavrine VPN.</translation>
    </message>
</context>
<context>
    <name>Units</name>
    <message>
        <source>%1 B</source>
        <translation>%1 o</translation>
    </message>
    <message>
        <source>%1 KB</source>
        <translation>%1 Ko</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 Mo</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 Go</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>Update available</source>
        <translation>Mise à jour disponible</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mettre à jour</translation>
    </message>
</context>
<context>
    <name>UpdateMessages</name>
    <message>
        <source>Version %1 (build %2) → %3

Install the latest release to stay current.</source>
        <extracomment>The &quot;Update available&quot; dialog: %1 the running version, %2 its build number, %3 the newer release (&quot;Build 46&quot;).</extracomment>
        <translation>Version %1 (build %2) → %3

Installez la dernière version pour rester à jour.</translation>
    </message>
    <message>
        <source>GitHub returned %1</source>
        <translation>GitHub a répondu %1</translation>
    </message>
    <message>
        <source>Build %1</source>
        <translation>Build %1</translation>
    </message>
    <message>
        <source>Could not check for updates</source>
        <translation>Impossible de rechercher des mises à jour</translation>
    </message>
</context>
</TS>
